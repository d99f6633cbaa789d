#pragma once

#include "src/core/model/ActivityServices.h"
#include "src/core/model/ActivityTrackEditing.h"
#include "src/core/model/GeoMapExtents.h"
#include "src/core/model/SummaryNumbers.h"
#include "src/core/model/TarvikOrderedSelectionObject.h"
#include "src/core/model/TrackPoint.h"
#include "src/core/model/TrackPointObservers.h"
#include "src/core/model/TrackPointsFingerprint.h"

#include "platform/archive/Coding.h"
#include "platform/core/Date.h"
#include "platform/graphics/Image.h"
#include "platform/core/Object.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <atomic>
#include <limits>
#include <mutex>
#include <optional>

class ActivityTypeInfo;
class LapMetrics;
class QZMapCountryDivision;
class QZMapCountryIndex;
struct QZMapPolygonInfo;
class TarvikActivitySegment;
class TarvikWeatherData;
class TrackPointMarker;

namespace platform {
class Calendar;
class KeyedArchiver;
class KeyedUnarchiver;
class FileWrapper;
class UndoManager;
} // namespace platform

// Posted by an activity (as object) whenever its track changes; the user info holds
// the indexes of the changed points (QList<qint64>) when there are any.
inline const QString kTarvikDataActivityTrackChangeNotificationName =
    QStringLiteral("kTarvikDataActivityTrackChangeNotificationName");
inline const QString kTarvikDataActivityTrackNotificationPointsKey =
    QStringLiteral("kTarvikDataActivityTrackNotificationPointsKey");
// Posted by the track editor with the activity as object when its selection of track points
// changes; the user info holds the indexes of the selected points (QList<qint64>) under
// kTarvikDataActivityTrackNotificationPointsKey, and is empty when nothing is selected.
inline const QString kTarvikDataActivityTrackPointSelectionNotificationName =
    QStringLiteral("kTarvikDataActivityTrackPointSelectionNotificationName");

// The summary numbers, absent when there is no value; (name, Name).
#define TARVIK_ACTIVITY_SUMMARY_NUMBERS(X)                                                                    \
    TARVIK_TRACK_SUMMARY_NUMBERS(X)                                                                           \
    X(trainingIntensity, TrainingIntensity)                                                                   \
    X(trainingStressLevel, TrainingStressLevel)                                                               \
    X(trimp, Trimp)                                                                                           \
    X(effectivePower, EffectivePower)

// The user's and importers' texts, absent when empty; (name, Name).
#define TARVIK_ACTIVITY_TEXTS(X)                                                                               \
    X(location, Location)                                                                                      \
    X(route, Route)                                                                                            \
    X(activityTypeId, ActivityTypeId)                                                                          \
    X(mood, Mood)                                                                                              \
    X(constitution, Constitution)                                                                              \
    X(intensity, Intensity)                                                                                    \
    X(notes, Notes)                                                                                            \
    X(regionInfoCountryCode, RegionInfoCountryCode)                                                            \
    X(regionInfoDivision, RegionInfoDivision)                                                                  \
    X(regionInfoCity, RegionInfoCity)

// One workout: summary, options, equipment, texts, weather, laps, markers and a
// track that is loaded on demand. Built by importers on their own thread, then
// owned by the main thread; only the track pointer is exchanged under a lock.
class Activity : public platform::Object, public platform::Coding, public TarvikOrderedSelectionObject {
    PLATFORM_KEY_TABLE
public:
    // Option bits of `flags`; bits 0x2, 0x4 and 0x10 switch something off when set.
    enum OptionFlag : quint64 {
        NoStopDetection = 0x2,
        NoElevationCorrection = 0x4,
        UsesOriginalLapData = 0x8,
        NotForBestsHistory = 0x10,
        UsesSpeedSensorData = 0x20,
        PowerIsEstimated = 0x40,
        RecordedOnIOSDevice = 0x80,
    };
    static constexpr qint64 kNotSelected = kTarvikNoSelectionOrderPosition;
    // The track flag set once flags are computed: alone, the flags of a track without points.
    static constexpr quint64 kTrackFlagsComputed = 0x1;
    // Thumbnail slots and their sizes in points.
    enum ThumbnailSlot { PhoneThumbnail = 0, PadThumbnail = 1 };
    static constexpr QSizeF kPhoneThumbnailSize{63, 68};
    static constexpr QSizeF kPadThumbnailSize{91, 90};

    Activity();
    // The track is taken as it is (importers build it first).
    explicit Activity(TrackRef track);
    // With the name of the zone it was recorded in, where the caller knows it already: asking
    // for the system zone costs a few file look-ups under a lock of Qt's.
    Activity(TrackRef track, QString timeZoneName);
    static platform::Ref<Activity> activityWithTrack(Track track);
    ~Activity() override;

    // ---- record ----
    ActivityDocument* tarvikData() const { return m_tarvikData; }
    void setTarvikData(ActivityDocument* data) { m_tarvikData = data; }
    platform::UndoManager* undoManager() const { return m_undoManager; }
    void setUndoManager(platform::UndoManager* undoManager) { m_undoManager = undoManager; }

#define TARVIK_DECLARE_NUMBER(name, Name)                                                                      \
    const std::optional<double>& name() const { return m_##name; }                                             \
    void set##Name(std::optional<double> value) { setAndNotify(m_##name, value, QStringLiteral(#name)); }
    TARVIK_ACTIVITY_SUMMARY_NUMBERS(TARVIK_DECLARE_NUMBER)
    TARVIK_DECLARE_NUMBER(heartrateVariability, HeartrateVariability)
#undef TARVIK_DECLARE_NUMBER
#define TARVIK_DECLARE_TEXT(name, Name)                                                                        \
    const std::optional<QString>& name() const { return m_##name; }                                            \
    void set##Name(std::optional<QString> value) { setAndNotify(m_##name, std::move(value), QStringLiteral(#name)); }
    TARVIK_ACTIVITY_TEXTS(TARVIK_DECLARE_TEXT)
#undef TARVIK_DECLARE_TEXT

    const std::optional<platform::Date>& date() const { return m_date; }
    void setDate(std::optional<platform::Date> value) { setAndNotify(m_date, value, QStringLiteral("date")); }
    const QString& timeZoneName() const { return m_timeZoneName; }
    void setTimeZoneName(const QString& value) { setAndNotify(m_timeZoneName, value, QStringLiteral("timeZoneName")); }
    const std::optional<QString>& equipmentOld() const { return m_equipmentOld; }
    const QStringList& equipmentIds() const { return m_equipmentIds; }
    void setEquipmentIds(const QStringList& ids) { setAndNotify(m_equipmentIds, ids, QStringLiteral("equipmentIds")); }
    const QStringList& tags() const { return m_tags; }
    void setTags(const QStringList& tags) { setAndNotify(m_tags, tags, QStringLiteral("tags")); }
    const platform::Ref<TarvikWeatherData>& weatherData() const { return m_weatherData; }
    // Imported lap records: one map per lap (numbers, texts, dates, bytes, nested maps and lists).
    const QVariantList& originalLapData() const { return m_originalLapData; }
    void setOriginalLapData(const QVariantList& records)
    {
        setAndNotify(m_originalLapData, records, QStringLiteral("originalLapData"));
    }
    bool editable() const { return m_editable; }
    void setEditable(bool value) { setAndNotify(m_editable, value, QStringLiteral("editable")); }
    // The one field with atomic accessors.
    std::optional<double> rating() const;
    void setRating(std::optional<double> value);
    quint64 flags() const { return m_flags; }
    const QString& uniqueId() const { return m_uniqueId; }
    const std::optional<QString>& importHash() const { return m_importHash; }
    void setImportHash(std::optional<QString> value) { setAndNotify(m_importHash, std::move(value), QStringLiteral("importHash")); }
    const QList<platform::Ref<TarvikActivitySegment>>& bestSegments() const { return m_bestSegments; }
    void setBestSegments(const QList<platform::Ref<TarvikActivitySegment>>& segments)
    {
        setAndNotify(m_bestSegments, segments, QStringLiteral("bestSegments"));
    }
    const std::optional<QList<qint64>>& trackPeakIndexes() const { return m_trackPeakIndexes; }
    void setTrackPeakIndexes(std::optional<QList<qint64>> indexes)
    {
        setAndNotify(m_trackPeakIndexes, std::move(indexes), QStringLiteral("trackPeakIndexes"));
    }
    const std::optional<QByteArray>& compressedRRData() const { return m_compressedRRData; }
    void setCompressedRRData(std::optional<QByteArray> data)
    {
        setAndNotify(m_compressedRRData, std::move(data), QStringLiteral("compressedRRData"));
    }
    const std::optional<QList<qint64>>& stravaSegmentIds() const { return m_stravaSegmentIds; }
    void setStravaSegmentIds(std::optional<QList<qint64>> ids)
    {
        setAndNotify(m_stravaSegmentIds, std::move(ids), QStringLiteral("stravaSegmentIds"));
    }
    const std::optional<QSet<QByteArray>>& importFileHashes() const { return m_importFileHashes; }
    void setImportFileHashes(std::optional<QSet<QByteArray>> hashes)
    {
        setAndNotify(m_importFileHashes, std::move(hashes), QStringLiteral("importFileHashes"));
    }
    const std::optional<platform::Date>& modifiedDate() const { return m_modifiedDate; }
    void setModifiedDate(std::optional<platform::Date> value) { setAndNotify(m_modifiedDate, value, QStringLiteral("modifiedDate")); }

    qint64 trackChangeCounter() const { return m_trackChangeCounter; }
    bool hasChanged() const { return m_hasChanged; }
    void setHasChanged(bool value) { m_hasChanged = value; }
    bool trackInUse() const { return m_trackInUse; }
    void setTrackInUse(bool value) { m_trackInUse = value; }
    bool trackIsDirty() const { return m_trackIsDirty; }
    void setTrackIsDirty(bool value) { m_trackIsDirty = value; }
    bool summaryIsDirty() const { return m_summaryIsDirty; }
    void setSummaryIsDirty(bool value) { m_summaryIsDirty = value; }
    qint64 selectionOrderIndex() const override { return m_selectionOrderIndex; }
    void setSelectionOrderIndex(qint64 value) override { setAndNotify(m_selectionOrderIndex, value, QStringLiteral("selectionOrderIndex")); }
    const QStringList& importEquipmentIds() const { return m_importEquipmentIds; }
    void setImportEquipmentIds(const QStringList& ids) { m_importEquipmentIds = ids; }
    quint64 importFlags() const { return m_importFlags; }
    void setImportFlags(quint64 value) { m_importFlags = value; }

    std::optional<platform::Date> startDate() const { return m_date; }
    const std::optional<QString>& plainNotes() const { return m_notes; }
    bool isLap() const { return false; }
    std::optional<platform::Date> lastModified() const { return m_modifiedDate ? m_modifiedDate : m_date; }
    bool isNewImport() const;

    // Options; each setter tells the observers of its key (the document data records them for undo).
    bool usesStopDetection() const { return !hasOption(NoStopDetection); }
    void setUsesStopDetection(bool value) { setOption(NoStopDetection, !value, QStringLiteral("usesStopDetection")); }
    bool usesElevationCorrection() const { return !hasOption(NoElevationCorrection); }
    void setUsesElevationCorrection(bool value)
    {
        setOption(NoElevationCorrection, !value, QStringLiteral("usesElevationCorrection"));
    }
    bool usesOriginalLapData() const { return hasOption(UsesOriginalLapData); }
    void setUsesOriginalLapData(bool value) { setOption(UsesOriginalLapData, value, QStringLiteral("usesOriginalLapData")); }
    bool useForBestsHistory() const { return !hasOption(NotForBestsHistory); }
    void setUseForBestsHistory(bool value) { setOption(NotForBestsHistory, !value, QStringLiteral("useForBestsHistory")); }
    bool usesSpeedSensorDataIfAvailable() const { return hasOption(UsesSpeedSensorData); }
    void setUsesSpeedSensorDataIfAvailable(bool value)
    {
        setOption(UsesSpeedSensorData, value, QStringLiteral("usesSpeedSensorDataIfAvailable"));
    }
    bool powerInformationIsEstimated() const { return hasOption(PowerIsEstimated); }
    void setPowerInformationIsEstimated(bool value)
    {
        setOption(PowerIsEstimated, value, QStringLiteral("powerInformationIsEstimated"));
    }
    bool recordedOnIOSDevice() const { return hasOption(RecordedOnIOSDevice); }
    void setRecordedOnIOSDevice(bool value) { setOption(RecordedOnIOSDevice, value, QStringLiteral("recordedOnIOSDevice")); }
    bool usesEstimatedPowerInformation() const { return powerInformationIsEstimated(); }
    void setUsesEstimatedPowerInformation(bool value);

    // Equipment and tags.
    std::optional<QString> equipment() const;
    void switchEquipmentId(const QString& equipmentId, bool include, bool exclude);
    void toggleEquipmentId(const QString& equipmentId);
    void setEquipmentIds(const QStringList& ids, const QSet<QString>& changeSet);
    void removeEquipment(const QString& equipmentId);
    std::optional<QString> tagList() const;
    void setTagList(const QString& text);

    // Copying what users and importers set, then also the computed summary.
    void copyStaticPropertiesFrom(const Activity& other);
    void copyAllPropertiesFrom(const Activity& other);

    QString debugDescription() const;
    QString debugDescriptionFull() const;
    QString debugDescriptionSimple() const;

    // ---- archive ----
    static void registerCoding();
    static platform::Ref<Activity> decode(platform::KeyedUnarchiver& coder);
    QString codingClassName() const override { return QStringLiteral("Activity"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void upgradeOldWeatherDataCondition(const std::optional<QString>& condition, double temperature);
    void cleanStrings();

    // ---- track storage ----
    // The loaded track, null while not loaded. The pointer is read and replaced under
    // the activity's lock; the points belong to the thread that owns the activity.
    TrackRef track() const;
    void setTrack(TrackRef track);
    qint64 numberOfTrackPoints() const { return m_numberOfTrackPoints; }
    bool didLoadTrack() const;
    bool hasTrackAvailableForLoading() const;
    bool makeTrackAvailable();
    bool makeTrackAvailableImmediately();
    // makeTrackAvailableImmediately for each; the tracks of one document decode side by side.
    static void makeTracksAvailableImmediately(const QList<platform::Ref<Activity>>& activities);
    // A copy of the loaded track, or one decoded at once and not kept; null without points.
    TrackRef trackOrLoadedTrackData();
    bool relinquishTrack();
    // The fingerprint of the stored points, for comparing them without loading them:
    // null while the track is loaded (compare the points), and when no fingerprint is
    // known or it was made for another count. Taken when a clean track is given up and
    // read from, written to the stored summary.
    const TrackPointsFingerprint* storedPointsFingerprint() const;
    // Loads the track and keeps, for the edit's undo, what the edit will derive anew.
    void prepareForTrackEditing();
    // Keeps, for the redo of the edit's undo, what the edit derived; gives the track up.
    void finalizeTrackEdits();

    const std::optional<QByteArray>& compressedTrackCache() const { return m_compressedTrackCache; }
    std::optional<QByteArray> compressedTrackData() const;
    void compressTrack();
    // Null when the data does not inflate or holds no keyed archive; an archive that is
    // damaged or lacks the track raises InvalidUnarchiveOperationException.
    static TrackRef trackFromCompressedData(const QByteArray& data);
    TrackRef trackFromCompressedCache() const;
    bool hasLegacyCompressedTrackCache() const { return m_compressedTrackCache.has_value(); }
    void deleteCompressedTrackCache();
    bool hasTrackFileWrapper() const { return m_numberOfTrackPoints > 0; }
    std::shared_ptr<platform::FileWrapper> makeTrackFileWrapper();
    // The track of a track file's contents; null with a log line when the file is damaged.
    static TrackRef trackFromTrackFileContents(const QByteArray& contents, const QString& fileName);

    // False (and a log line) when the activity has points but neither a loadable track
    // nor a received compressed copy: nothing was embedded.
    bool encodeTrackWithCoder(platform::KeyedArchiver& coder);
    void decodeTrackWithCoder(platform::KeyedUnarchiver& coder);

    std::optional<QByteArray> trackThumbnailPNGData(int slot) const;
    void setTrackThumbnail(const platform::Image& image, int slot);
    static platform::Image trackThumbnailFromPng(const std::optional<QByteArray>& data);
    platform::Image loadTrackThumbnail(int slot);
    void unloadTrackThumbnail();
    const platform::Image& trackThumbnail() const { return m_trackThumbnail; }
    void copyTrackThumbnailFrom(const Activity& other);
    void updateThumbnails();
    void updateTrackThumbnailsWithPhoneSize(QSizeF phoneSize, QSizeF padSize, bool forced);

    // The single entry of every track change: flags, notification at once, counter bump later.
    void trackDidChange(const QList<qint64>& changedPointIndexes = {});
    void updateTrackChangedCounterWithDelay();
    // Sends a will- or did-change of "startDate" to every lap.
    void sendTrackChangeNotification(bool willChange);

    // ---- track points, flags, markers, laps ----
    qint64 countOfTrack() const;
    const TrackPoint* objectInTrackAtIndex(quint32 index) const;
    // The indexed changes keep numberOfTrackPoints; like every change of the points they
    // drop the compressed copy, mark the track dirty and follow moved coordinates.
    void insertObjectInTrackAtIndex(const TrackPoint& point, quint32 index);
    void removeObjectFromTrackAtIndex(quint32 index);
    void replaceObjectInTrackAtIndex(quint32 index, const TrackPoint& point);
    const TrackPoint* lastTrackPoint() const;
    // Valid until the track changes; null for -1 or outside the track.
    TrackPoint* trackPointWithIndex(qint64 index) const;

    const QList<platform::Ref<TrackPointMarker>>& markers() const { return m_markers; }
    qint64 countOfMarkers() const { return m_markers.size(); }
    platform::Ref<TrackPointMarker> objectInMarkersAtIndex(quint32 index) const;
    void insertObjectInMarkersAtIndex(const platform::Ref<TrackPointMarker>& marker, quint32 index);
    void removeObjectFromMarkersAtIndex(quint32 index);
    void replaceObjectInMarkersAtIndex(quint32 index, const platform::Ref<TrackPointMarker>& marker);
    qint64 findTrackMarkerWithTrackIndex(qint64 trackIndex) const;
    platform::Ref<TrackPointMarker> addTrackMarkerAtTrackIndex(qint64 trackIndex);
    void removeTrackMarkerWithTrackIndex(qint64 trackIndex);

    bool addTrackPointWithTimestamp(std::optional<platform::Date> timeStamp, double offset, double latitude,
                                    double longitude, double altitude, TrackPointNumber distance,
                                    TrackPointNumber speed, TrackPointNumber temperature, TrackPointNumber heartrate,
                                    TrackPointNumber cadence, TrackPointNumber power, bool isSplit, bool forcedStop);
    // An importer's hold on the track it fills point by point: the track is taken again (under
    // the lock) only when the activity's track was replaced since, which a stamp unique to each
    // track assignment tells; otherwise a point costs no lock and no shared-pointer copy.
    // Points the importer expects to add, when it knows: the track makes room for them at the
    // next appended point, so it grows in place instead of moving into fresh memory.
    struct TrackHold {
        quint64 stamp = 0;
        TrackRef track;
        qint64 expectedPoints = 0;
    };
    bool addTrackPointWithTimestamp(TrackHold& hold, std::optional<platform::Date> timeStamp, double offset,
                                    double latitude, double longitude, double altitude, TrackPointNumber distance,
                                    TrackPointNumber speed, TrackPointNumber temperature, TrackPointNumber heartrate,
                                    TrackPointNumber cadence, TrackPointNumber power, bool isSplit, bool forcedStop);
    void addTrackPointWithGPSData(const QString& gpsTimeStamp, std::optional<platform::Date> offsetRelativeTo,
                                  std::optional<double> latitude, std::optional<double> longitude,
                                  std::optional<double> altitude, TrackPointNumber distance, TrackPointNumber speed,
                                  TrackPointNumber temperature, TrackPointNumber heartrate, TrackPointNumber cadence,
                                  TrackPointNumber power, bool split, bool forcedStop);
    void addTrackPointWithRandomData();
    void takeNoteOfNewPoint(const TrackPoint& point, bool setDateIfNil, GeoCoordinate* coordinate,
                            bool updateEndLocation);

    const GeoMapExtents& extents() const { return m_extents; }
    std::optional<GeoCoordinate> startLocation() const;
    void setStartLocation(std::optional<GeoCoordinate> location);
    std::optional<GeoCoordinate> endLocation() const;
    void setEndLocation(std::optional<GeoCoordinate> location);
    bool hasStartEndLocation() const { return m_startLocation && m_endLocation; }
    void recalculateExtentsAndStartEndLocationUsingTrack(const Track& track);
    void recalculateExtentsAndStartEndLocation();
    void updateStartEndLocationForTrackLessActivity(const GeoCoordinate& coordinate);

    qint64 trackPointIndexWithValidCoordinateBeginningAtIndex(qint64 index, int direction) const;
    qint64 trackPointIndexWithValidTimestampBeginningAtIndex(qint64 index, int direction) const;
    const TrackPoint* trackPointWithValidCoordinateBeginningAtIndex(qint64 index, int direction) const;
    const TrackPoint* movingTrackPointWithValidCoordinateBeginningAtIndex(qint64 index, int direction) const;
    const TrackPoint* firstTrackPointWithValidCoordinate() const;
    const TrackPoint* lastTrackPointWithValidCoordinate() const;
    const TrackPoint* firstTrackPointWithValidTimestamp() const;
    const TrackPoint* lastTrackPointWithValidTimestamp() const;
    qint64 trackPointStartIndexForLapEndingAtIndex(qint64 index) const;

    quint64 trackFlags() const { return m_trackFlags; }
    void setTrackFlags(quint64 value) { setAndNotify(m_trackFlags, value, QStringLiteral("trackFlags")); }
    void updateTrackFlags();
    bool hasTrackFlag(quint64 mask) const { return (m_trackFlags & mask) == mask; }
    bool hasTrackFlags() const { return hasTrackFlag(kTrackFlagsComputed); }
#define TARVIK_DECLARE_TRACK_FLAG_TEST(name, flag) \
    bool name() const { return hasTrackFlag(flag); }
    TARVIK_TRACK_FLAG_TESTS(TARVIK_DECLARE_TRACK_FLAG_TEST)
#undef TARVIK_DECLARE_TRACK_FLAG_TEST

    bool hasTrackData() const { return m_numberOfTrackPoints > 0; }
    bool hasDistanceInformation() const { return m_distance.value_or(0.0) > 0.0; }
    bool hasDurationInformation() const { return m_duration.value_or(0.0) > 0.0; }
    bool hasHeartrateInformation() const { return qint64(m_averageHeartrate.value_or(0.0)) > 0; }
    bool hasCadenceInformation() const { return qint64(m_averageCadence.value_or(0.0)) > 0; }
    bool hasPowerInformation() const { return qint64(m_averagePower.value_or(0.0)) > 0; }
    bool hasWeatherInformation() const;

    const QList<platform::Ref<LapMetrics>>& laps() const { return m_laps; }
    // The activity becomes the laps' back pointer.
    void setLaps(const QList<platform::Ref<LapMetrics>>& laps);
    QList<platform::Ref<LapMetrics>> lapsWithAthlete(TarvikAthlete* athlete);
    QList<platform::Ref<LapMetrics>> trackLessLapsWithAthlete(TarvikAthlete* athlete);
    void prepareLapsWithAthlete(TarvikAthlete* athlete);

    void mergeTrackpointsFromActivity(const Activity& other, bool copyPointsAndFixTimestamps);
    void mergeOriginalLapDataFromActivity(const Activity& other);

    // ---- track editing and undo ----
    // Observers of single points; every edit below reports through them.
    TrackPointObservers& trackPointObservers() { return m_trackPointObservers; }
    void modifyTrackPoint(qint64 pointIndex, const QString& keyPath, const QVariant& value);
    void modifyTrackPointsWithChanges(const QVariantList& changes, const QString& undoActionName);
    void undoableModificationOfTrackPoint(qint64 pointIndex, const QString& keyPath, const QVariant& value);
    void undoableModificationOfTrackPointsWithChanges(const QVariantList& changes);
    // The same edit as change descriptions of one channel, without a description per point:
    // values[k] for the point at indexes[k]. Undo and redo restore the values exactly.
    void modifyTrackPointChannel(TrackPoint::Channel channel, std::vector<qint64> indexes,
                                 std::vector<TrackPointNumber> values, const QString& undoActionName);
    void undoableModificationOfTrackPointChannel(const TrackPointChannelEdit& edit);
    void trimTrackBefore(qint64 index);
    void trimTrackAfter(qint64 index);
    void trimTrackAt(qint64 index, const QString& operation);
    void attachToTrack(const QVariant& points, const QString& operation);
    void restoreTrackPoints(const QList<qint64>& pointIndexes);
    void restoreTrackPoint(qint64 pointIndex, QVariantList& changeDescriptions);
    void conditionallyRestoreTrackPoint(qint64 pointIndex, const TrackPoint& backup, const QString& keyPath,
                                        QVariantList& changeDescriptions);
    void setNewTrack(TrackRef track, bool calculateProperties);
    void registerUndoOperation(const QString& operation, const QVariant& keyPath, const QVariant& object,
                               const QVariant& value);
    static QVariantMap makeUndoDictionaryForObject(const QVariant& object, const QString& operation,
                                                   const QVariant& keyPath, const QVariant& value);
    void executeUndo(const QVariantMap& record);
    void updateWithStopDetection(bool unused);
    void updateWithElevationCorrection(bool unused);
    void updateWithOriginalLapData(bool unused);
    void updateWithEstimatedTrackPower(bool on);

    // ---- derived properties, import hashes ----
    // The short time of day in the activity's zone (the local zone when it has no known one).
    QString timeOfDayStringInTimezoneWithDate(platform::Date date) const;
    std::optional<QString> timeOfDayString() const;
    // Only hour, minute and second of `date` in the user's calendar, for sorting by time of day.
    std::optional<platform::Date> timeOfDay() const;
    // The same for any date; laps sort with activities by it.
    static platform::Date timeOfDayWithDate(platform::Date date);
    // Moved by the activity zone's current offset minus the local zone's, so local-time
    // displays show the activity's wall-clock time.
    platform::Date dateOffsetByTimezoneDifferenceWithDate(platform::Date date) const;

    std::optional<QString> regionPathWithSeparator(const QString& separator, bool includeCity, bool includeLocation,
                                                   bool includeRoute, bool reverse, bool longCountry) const;
    std::optional<QString> regionInfoCountryCodeDivisionPath() const;
    std::optional<QString> regionInfoCountryCodeDivisionCityPath() const;
    std::optional<QString> regionInfoCountryCodeDivisionCityLocationPath() const;
    std::optional<QString> regionInfoCountryCodeDivisionCityLocationRoutePath() const;
    bool hasRegionInformation() const;
    bool hasFullRegionInformation() const;
    bool hasCountryDivisionRegionInformation() const;
    bool version4RegionInfoRequiresUpdate() const;
    // The kActivityRegionInfoDictionary… keys of the fields that are set; none when none is.
    std::optional<QVariantMap> regionInfoDictionary() const;
    void copyRegionInformationFromInfoDictionary(const QVariantMap& info);
    // Fills country, division and city from the place index, trying start, end, then `track`.
    void updateRegionInformation(bool force, const Track* track, bool updateTimezone);
    static std::shared_ptr<QZMapCountryDivision> mapCountryDivisionUsingTrack(
        const Track& track, QZMapCountryIndex& index, const std::vector<QZMapPolygonInfo>& candidates,
        qint64* infoIndex);
    void autoSetStartEndLocationToCityCoordinate();

    std::optional<QString> trimmedLocation() const;
    std::optional<QString> trimmedRoute() const;
    std::optional<QString> locationAndRoute() const;
    std::optional<QString> trimmedLocationAndRoute() const;

    // Seconds per kilometre; 0 without speed.
    double minPace() const;
    double maxPace() const;
    double averagePace() const;
    // Seconds per km or mile, per 100 m or 100 yd for swimming types; 0 without speed.
    double paceOrSwimPaceForSpeed(std::optional<double> speed) const;
    double averagePaceOrSwimPace() const { return paceOrSwimPaceForSpeed(m_averageSpeed); }
    double minPaceOrSwimPace() const { return paceOrSwimPaceForSpeed(m_minSpeed); }
    double maxPaceOrSwimPace() const { return paceOrSwimPaceForSpeed(m_maxSpeed); }

    std::shared_ptr<ActivityTypeInfo> activityType() const;
    std::optional<QString> localizedActivityType() const;
    std::optional<QString> localizedWeather() const;
    // None for a single lap: outlines show lap rows from two laps on.
    std::optional<QList<platform::Ref<LapMetrics>>> lapsForOutline() const;
    std::optional<double> peakAltitude() const;

    // Year × 100 + month; 0 without calendar or date.
    qint64 dateGroupWithCalendar(const platform::Calendar* calendar) const;
    qint64 dateGroup() const;
    qint64 durationGroup() const;
    qint64 distanceGroup() const;

    std::optional<QString> importHashFromTrack() const;
    std::optional<QString> importHashFromDate() const;
    // Sets importHash once: from the track when there are points, else from the date.
    void makeImportHash();
    void addImportFileHash(const std::optional<QByteArray>& hash);
    void addImportFileHashes(const QList<QByteArray>& hashes);

    // ---- comparison and update ----
    platform::ComparisonResult dateCompare(const Activity& other) const;
    platform::ComparisonResult dateCompareReverse(const Activity& other) const;
    platform::ComparisonResult trackPointCountAndDateCompare(const Activity& other) const;
    // Import hashes decide when both have one, then the points, then the start dates.
    bool isSameActivity(const Activity& other, bool compareTimestampsOnly, bool ignoreImportHashes);
    bool isSinglePointActivity() const;
    bool isActivityInSameArea(const Activity& other) const;
    double proximityOfLocationComparedToActivity(const Activity& other) const;
    bool isActivityWithSameRoute(const Activity& other) const;
    // The figures part of the same-route test (distance, ascent, descent; 0 when unset),
    // the document activity's first.
    static bool haveSameRouteFigures(double distance, double ascent, double descent, const Activity& other);
    double routeDistance() const { return m_distance.value_or(0.0); }
    double routeAscent() const { return m_ascent.value_or(0.0); }
    double routeDescent() const { return m_descent.value_or(0.0); }
    // Adds what this activity lacks as one undoable step; true when something was added.
    bool updateActivityUsingDataFromActivity(const Activity& other);
    // Units 0 matches any units.
    platform::Ref<TarvikActivitySegment> segmentOfType(qint32 type, double units) const;

    static void addDerivedPropertyKeys(platform::KeyTableBuilder<Activity>& builder);

private:
    struct Uninitialized {};
    struct ArchivedNumber {
        const char* key;
        std::optional<double> Activity::*field;
    };
    // Archive keys of the summary numbers, written before and after "originalLapData".
    static const std::vector<ArchivedNumber>& archivedMetrics();
    static const std::vector<ArchivedNumber>& archivedTotals();
    // Plain-named keys of old archives; the first ten hold integers.
    static const std::vector<ArchivedNumber>& legacyNumbers();
    explicit Activity(Uninitialized);
    bool hasOption(OptionFlag flag) const { return m_flags & flag; }
    void setOption(OptionFlag flag, bool on, const QString& key)
    {
        setAndNotify(m_flags, on ? (m_flags | flag) : (m_flags & ~quint64(flag)), key);
    }
    void adoptWeatherData(platform::Ref<TarvikWeatherData> weather);
    void setNumberOfTrackPoints(qint64 count);
    // The document's loader; none without a document.
    ActivityTrackLoader* trackLoader() const;
    void nameUndoAction(const QString& name);
    // Sets one value of one point and tells the point's observers.
    void setTrackPointValue(qint64 pointIndex, const QVariant& value, const QString& keyPath);
    void registerUndoRecord(const QVariantMap& record);
    DerivedTrackValues derivedTrackValues() const;
    void registerDerivedTrackValuesRestore();
    void restoreDerivedTrackValues(const DerivedTrackValues& values);
    TrackMarkerPlacements markerPlacements() const;
    // After the points from `begin` up to `end` (exclusive) were cut.
    void cutMarkers(qint64 begin, qint64 end);
    void restoreMarkerPlacements(const TrackMarkerPlacements& placements);
    void setMarkers(const QList<platform::Ref<TrackPointMarker>>& markers);
    void appendTrackPoint(TrackPoint point, TrackRef& points);
    // Makes `points` the activity's track when it has none yet.
    void makeTrackIfNone(TrackRef& points);
    // After a change of the loaded points outside trackDidChange: drops the compressed
    // copy, marks the track dirty and, when coordinates changed, rebuilds the extents.
    void noteDirectTrackChange(bool coordinatesChanged);
    // Loads a stored track that is not loaded yet; false (with a log line naming the
    // change) when it cannot be loaded, and the change must not happen.
    bool loadTrackBeforeChange(const QString& change);

    ActivityDocument* m_tarvikData = nullptr;
    mutable std::mutex m_trackLock;
    TrackRef m_track;
    // Set anew, to a value no other assignment anywhere had, whenever m_track is assigned.
    std::atomic<quint64> m_trackStamp;
    static quint64 newTrackStamp();
    // The track and its stamp, read together under the lock.
    TrackRef trackWithStamp(quint64& stamp) const;
    qint64 m_numberOfTrackPoints = 0;
    std::optional<QByteArray> m_compressedTrackCache;
    quint64 m_trackFlags = 0;
    std::optional<QList<qint64>> m_trackPeakIndexes;
    QList<platform::Ref<LapMetrics>> m_laps;
    QList<platform::Ref<TrackPointMarker>> m_markers;
    GeoMapExtents m_extents;
    std::optional<GeoCoordinate> m_startLocation;
    std::optional<GeoCoordinate> m_endLocation;
    std::optional<platform::Date> m_date;
    QString m_timeZoneName;
#define TARVIK_TEXT_FIELD(name, Name) std::optional<QString> m_##name;
    TARVIK_ACTIVITY_TEXTS(TARVIK_TEXT_FIELD)
#undef TARVIK_TEXT_FIELD
    std::optional<QString> m_equipmentOld;
    QStringList m_equipmentIds;
    QStringList m_tags;
    platform::Ref<TarvikWeatherData> m_weatherData;
    QVariantList m_originalLapData;
#define TARVIK_NUMBER_FIELD(name, Name) std::optional<double> m_##name;
    TARVIK_ACTIVITY_SUMMARY_NUMBERS(TARVIK_NUMBER_FIELD)
    TARVIK_NUMBER_FIELD(heartrateVariability, HeartrateVariability)
#undef TARVIK_NUMBER_FIELD
    bool m_editable = false;
    mutable std::mutex m_ratingLock;
    std::optional<double> m_rating;
    quint64 m_flags = 0;
    QString m_uniqueId;
    platform::UndoManager* m_undoManager = nullptr;
    qint64 m_trackChangeCounter = 0;
    bool m_hasChanged = false;
    bool m_trackInUse = false;
    std::optional<QString> m_importHash;
    QList<platform::Ref<TarvikActivitySegment>> m_bestSegments;
    bool m_trackIsDirty = false;
    bool m_summaryIsDirty = false;
    std::optional<TrackPointsFingerprint> m_pointsFingerprint;
    mutable bool m_summaryHasPointsFingerprint = false;
    qint64 m_selectionOrderIndex = kNotSelected;
    QStringList m_importEquipmentIds;
    quint64 m_importFlags = 0;
    qint64 m_trackThumbnailUsageCounter = 0;
    platform::Image m_trackThumbnail;
    std::optional<QByteArray> m_trackThumbnailPhonePng;
    std::optional<QByteArray> m_trackThumbnailPadPng;
    std::optional<platform::Date> m_modifiedDate;
    std::optional<QByteArray> m_compressedRRData;
    std::optional<QList<qint64>> m_stravaSegmentIds;
    std::optional<QSet<QByteArray>> m_importFileHashes;
    TrackPointObservers m_trackPointObservers;
};

// ---- region information dictionary keys ----
inline const QString kActivityRegionInfoDictionaryStartLocationKey =
    QStringLiteral("kActivityRegionInfoDictionaryStartLocationKey");
inline const QString kActivityRegionInfoDictionaryEndLocationKey =
    QStringLiteral("kActivityRegionInfoDictionaryEndLocationKey");
inline const QString kActivityRegionInfoDictionaryCountryCodeKey =
    QStringLiteral("kActivityRegionInfoDictionaryCountryCodeKey");
inline const QString kActivityRegionInfoDictionaryDivisionKey =
    QStringLiteral("kActivityRegionInfoDictionaryDivisionKey");
inline const QString kActivityRegionInfoDictionaryCityKey = QStringLiteral("kActivityRegionInfoDictionaryCityKey");
