// Track-level operations: indexed access, appending points, searches, track
// flags, markers, laps and merging.
#include "src/core/model/Activity.h"

#include "platform/core/HugePages.h"
#include "src/core/model/LapMetrics.h"
#include "src/core/model/TrackFlagRules.h"
#include "src/core/model/TrackPointMarker.h"

#include "framework/common/DateParsing.h"

#include "platform/core/Log.h"

#include <QRandomGenerator>
#include <utility>

// ---- indexed access ----

qint64 Activity::countOfTrack() const
{
    // Only a loaded track is counted: while the points are still stored and not loaded, `track()`
    // is null and this gives 0, even when `m_numberOfTrackPoints` is above 0.
    const TrackRef points = track();
    return points ? qint64(points->size()) : 0;
}

const TrackPoint* Activity::objectInTrackAtIndex(quint32 index) const
{
    return trackPointWithIndex(index);
}

void Activity::insertObjectInTrackAtIndex(const TrackPoint& point, quint32 index)
{
    const TrackRef points = track();
    // An index equal to the size is allowed and appends the point. Without a loaded track, or past
    // the end, the call does nothing.
    if (!points || index > points->size())
        return;
    points->insert(points->begin() + index, point);
    // The extents and start and end locations are worked out again only when the new point has a
    // coordinate that can move them.
    noteDirectTrackChange(point.coordinate().isValid());
}

void Activity::removeObjectFromTrackAtIndex(quint32 index)
{
    const TrackRef points = track();
    if (!points || index >= points->size())
        return;
    // The flag is read before the erase, because the erase destroys the point.
    const bool hadCoordinate = (*points)[index].coordinate().isValid();
    points->erase(points->begin() + index);
    noteDirectTrackChange(hadCoordinate);
}

void Activity::replaceObjectInTrackAtIndex(quint32 index, const TrackPoint& point)
{
    const TrackRef points = track();
    if (!points || index >= points->size())
        return;
    TrackPoint& replaced = (*points)[index];
    // The comparison has to come before the assignment, which overwrites the old coordinate.
    const bool coordinateChanged = !(replaced.coordinate() == point.coordinate());
    replaced = point;
    noteDirectTrackChange(coordinateChanged);
}

void Activity::noteDirectTrackChange(bool coordinatesChanged)
{
    // A compressed copy made before would bring the old points back at the next save.
    if (m_compressedTrackCache)
        deleteCompressedTrackCache();
    // A dirty track makes the next save compress the loaded points again instead of reusing an
    // earlier archive.
    m_trackIsDirty = true;
    // This walks the whole track again, so callers that keep the extents themselves, such as
    // appending, pass false.
    if (coordinatesChanged)
        recalculateExtentsAndStartEndLocation();
}

bool Activity::loadTrackBeforeChange(const QString& change)
{
    // Returns true when there is nothing stored to load: the track is already loaded, or no points
    // were ever counted.
    if (!hasTrackAvailableForLoading())
        return true;
    // Changing the points of a track that is not loaded would start a new track, and
    // the next save would replace the stored points by it.
    makeTrackAvailableImmediately();
    if (track())
        return true;
    // The caller must drop the change when this returns false; the stored points stay as they are.
    platform::logLine(QStringLiteral("%1 refused for activity %2: its stored track could not be loaded")
                          .arg(change, m_uniqueId));
    return false;
}

const TrackPoint* Activity::lastTrackPoint() const
{
    const TrackRef points = track();
    // Null both when the track is not loaded and when it is empty.
    return points && !points->empty() ? &points->back() : nullptr;
}

TrackPoint* Activity::trackPointWithIndex(qint64 index) const
{
    const TrackRef points = track();
    // Negative indexes are refused, so the -1 that the searches give for "not found" becomes null
    // here.
    if (!points || index < 0 || index >= qint64(points->size()))
        return nullptr;
    return &(*points)[size_t(index)];
}

platform::Ref<TrackPointMarker> Activity::objectInMarkersAtIndex(quint32 index) const
{
    // An index past the end gives null instead of failing.
    return index < quint32(m_markers.size()) ? m_markers[index] : nullptr;
}

void Activity::insertObjectInMarkersAtIndex(const platform::Ref<TrackPointMarker>& marker, quint32 index)
{
    const platform::IndexSet indexes{qsizetype(index)};
    // The will/did pair brackets the change for observers of "markers", naming the one index that
    // changes.
    willChange(platform::ChangeKind::Insertion, indexes, QStringLiteral("markers"));
    m_markers.insert(index, marker);
    didChange(platform::ChangeKind::Insertion, indexes, QStringLiteral("markers"));
}

void Activity::removeObjectFromMarkersAtIndex(quint32 index)
{
    const platform::IndexSet indexes{qsizetype(index)};
    willChange(platform::ChangeKind::Removal, indexes, QStringLiteral("markers"));
    m_markers.removeAt(index);
    didChange(platform::ChangeKind::Removal, indexes, QStringLiteral("markers"));
}

void Activity::replaceObjectInMarkersAtIndex(quint32 index, const platform::Ref<TrackPointMarker>& marker)
{
    const platform::IndexSet indexes{qsizetype(index)};
    willChange(platform::ChangeKind::Replacement, indexes, QStringLiteral("markers"));
    m_markers[index] = marker;
    didChange(platform::ChangeKind::Replacement, indexes, QStringLiteral("markers"));
}

// ---- markers ----

qint64 Activity::findTrackMarkerWithTrackIndex(qint64 trackIndex) const
{
    // Linear scan that gives the marker's position in `m_markers`, not a track index, or -1 when
    // no marker sits at that track index.
    for (qsizetype i = 0; i < m_markers.size(); ++i)
        if (m_markers[i]->index() == trackIndex)
            return i;
    return -1;
}

platform::Ref<TrackPointMarker> Activity::addTrackMarkerAtTrackIndex(qint64 trackIndex)
{
    // At most one marker per track index: asking for a second one gives null and changes nothing.
    if (findTrackMarkerWithTrackIndex(trackIndex) >= 0)
        return nullptr;
    auto marker = TrackPointMarker::markerWithIndex(trackIndex);
    // New markers always go to the end, so `m_markers` keeps the order they were added in, not
    // track order.
    insertObjectInMarkersAtIndex(marker, quint32(m_markers.size()));
    return marker;
}

void Activity::removeTrackMarkerWithTrackIndex(qint64 trackIndex)
{
    if (const qint64 position = findTrackMarkerWithTrackIndex(trackIndex); position >= 0)
        removeObjectFromMarkersAtIndex(quint32(position));
}

// ---- building the track ----

void Activity::takeNoteOfNewPoint(const TrackPoint& point, bool setDateIfNil, GeoCoordinate* coordinate,
                                  bool updateEndLocation)
{
    const GeoCoordinate& location = point.coordinate();
    const bool valid = location.isValid();
    if (valid) {
        // Extents grow one coordinate at a time here, unlike the full recount in
        // recalculateExtentsAndStartEndLocation.
        m_extents.takeNoteOfNewCoordinate(location);
        if (coordinate)
            *coordinate = location;
    }
    // The date is taken only while the track is still empty, so this must run before the point is
    // appended.
    if (setDateIfNil && countOfTrack() == 0)
        setDate(point.timeStamp());
    // The start is set only once, by the first valid coordinate; the end (below) follows every
    // valid one.
    if (valid && !m_startLocation)
        setStartLocation(location);
    if (valid && updateEndLocation)
        setEndLocation(location);
}

void Activity::makeTrackIfNone(TrackRef& points)
{
    if (points)
        return;
    points = std::make_shared<Track>();
    // The new array is built outside the lock and only published under it, together with a new
    // stamp that tells holders the track changed.
    std::lock_guard lock(m_trackLock);
    m_track = points;
    m_trackStamp.store(newTrackStamp(), std::memory_order_release);
}

// Callers have loaded a stored track first (loadTrackBeforeChange) and give the loaded track,
// or null for a new one, which `points` then holds.
void Activity::appendTrackPoint(TrackPoint point, TrackRef& points)
{
    makeTrackIfNone(points);
    points->push_back(std::move(point));
    // The stored count follows the array, so hasTrackAvailableForLoading stays false once points
    // exist in memory.
    m_numberOfTrackPoints = qint64(points->size());
    // False because takeNoteOfNewPoint has already updated the extents for this point.
    noteDirectTrackChange(false);
}

bool Activity::addTrackPointWithTimestamp(std::optional<platform::Date> timeStamp, double offset, double latitude,
                                          double longitude, double altitude, TrackPointNumber distance,
                                          TrackPointNumber speed, TrackPointNumber temperature,
                                          TrackPointNumber heartrate, TrackPointNumber cadence,
                                          TrackPointNumber power, bool isSplit, bool forcedStop)
{
    // A fresh hold for each call, so each call fetches the current track again.
    TrackHold hold;
    return addTrackPointWithTimestamp(hold, timeStamp, offset, latitude, longitude, altitude, distance, speed,
                                      temperature, heartrate, cadence, power, isSplit, forcedStop);
}

bool Activity::addTrackPointWithTimestamp(TrackHold& hold, std::optional<platform::Date> timeStamp, double offset,
                                          double latitude, double longitude, double altitude,
                                          TrackPointNumber distance, TrackPointNumber speed,
                                          TrackPointNumber temperature, TrackPointNumber heartrate,
                                          TrackPointNumber cadence, TrackPointNumber power, bool isSplit,
                                          bool forcedStop)
{
    // A different stamp means the track was set or replaced since this hold last saw it;
    // trackWithStamp also updates `hold.stamp`.
    if (hold.stamp != m_trackStamp.load(std::memory_order_acquire))
        hold.track = trackWithStamp(hold.stamp);
    TrackRef& points = hold.track;
    // Points are counted but none are in memory, so they are stored: they must be loaded before
    // appending, or the save would replace them by this one point.
    if (!points && m_numberOfTrackPoints > 0) {
        if (!loadTrackBeforeChange(QStringLiteral("Adding a track point")))
            return false;
        points = trackWithStamp(hold.stamp);
    }
    TrackPoint point(timeStamp, offset, latitude, longitude, altitude, distance, speed, temperature, heartrate,
                     cadence, power);
    TrackPoint* last = points && !points->empty() ? &points->back() : nullptr;
    // An exact repeat adds nothing but may still mark the last point as a split or a forced stop.
    const bool repeated = last && last->compare(point) == platform::OrderedSame;
    if (!repeated) {
        // Distinct unless both points carry the same time stamp. For example, two samples at the
        // same second are merged into one point, while a point without a time stamp is always
        // appended.
        const bool distinctTimes = !last || !last->timeStamp() || !point.timeStamp()
                                   || *last->timeStamp() != *point.timeStamp();
        if (distinctTimes) {
            point.setIsSplitPoint(isSplit);
            point.setIsForcedStop(forcedStop);
            // Only the first point can date the activity.
            takeNoteOfNewPoint(point, !last, nullptr, true);
            // `std::exchange` zeroes the expected count, so only the first append through this
            // hold reserves room. For example, 3600 expected points on an empty track reserve 3600
            // slots once.
            if (hold.expectedPoints > 0) {
                makeTrackIfNone(points);
                points->reserve(points->size() + size_t(std::exchange(hold.expectedPoints, 0)));
                // A long track is tens of megabytes of fresh memory, filled front to back.
                platform::adviseHugePages(points->data(), points->capacity() * sizeof(TrackPoint));
            }
            appendTrackPoint(std::move(point), points);
            // True only here: a new point was appended. Merged and repeated points return false.
            return true;
        }
        // Another sample of the same moment: its values go into the last point.
        if (!last->coordinate().isValid() && point.coordinate().isValid())
            takeNoteOfNewPoint(point, true, nullptr, true);
        last->updateWithDataFromPoint(point);
    }
    // `last` is never null here: both the repeated case and the merged case need a previous point.
    if (isSplit)
        last->setIsSplitPoint(true);
    if (forcedStop)
        last->setIsForcedStop(true);
    // Only an exact repeat that sets no flag leaves the track untouched.
    if (!repeated || isSplit || forcedStop)
        noteDirectTrackChange(false);
    return false;
}

void Activity::addTrackPointWithGPSData(const QString& gpsTimeStamp, std::optional<platform::Date> offsetRelativeTo,
                                        std::optional<double> latitude, std::optional<double> longitude,
                                        std::optional<double> altitude, TrackPointNumber distance,
                                        TrackPointNumber speed, TrackPointNumber temperature,
                                        TrackPointNumber heartrate, TrackPointNumber cadence,
                                        TrackPointNumber power, bool split, bool forcedStop)
{
    const std::optional<platform::Date> timeStamp = dateWithGPSTimeStamp(gpsTimeStamp);
    // The offset stays 0 when either date is missing. Missing coordinates and altitude become 0.0.
    const double offset = offsetRelativeTo && timeStamp ? offsetRelativeTo->timeIntervalSinceDate(*timeStamp) : 0.0;
    addTrackPointWithTimestamp(timeStamp, offset, latitude.value_or(0.0), longitude.value_or(0.0),
                               altitude.value_or(0.0), distance, speed, temperature, heartrate, cadence, power, split,
                               forcedStop);
}

void Activity::addTrackPointWithRandomData()
{
    auto* random = QRandomGenerator::global();
    const TrackPoint* last = lastTrackPoint();
    // One second after the last stamped point, or now for a track without one.
    const platform::Date time =
        last && last->timeStamp() ? last->timeStamp()->addingTimeInterval(1.0) : platform::Date::now();
    // The position drifts with the count. For example, with 100 points, step = 0.001, so the new
    // point lies at 47.001, 8.001 with distance 300.
    const double step = countOfTrack() * 1e-5;
    addTrackPointWithTimestamp(time, 0.0, 47.0 + step, 8.0 + step, 400.0 + random->bounded(20.0),
                               countOfTrack() * 3.0, 3.0 + random->bounded(1.0), 15.0,
                               qint64(120 + random->bounded(40)), qint64(80 + random->bounded(20)),
                               qint64(150 + random->bounded(100)), false, false);
}

// ---- extents and locations ----

std::optional<GeoCoordinate> Activity::startLocation() const
{
    // When no start location was set, the centre of the extents stands in for it.
    if (m_startLocation)
        return m_startLocation;
    if (m_extents.isValid())
        return m_extents.center();
    return std::nullopt;
}

void Activity::setStartLocation(std::optional<GeoCoordinate> location)
{
    setAndNotify(m_startLocation, location, QStringLiteral("startLocation"));
}

std::optional<GeoCoordinate> Activity::endLocation() const
{
    // Falls back to the start location, and through it possibly to the centre of the extents.
    return m_endLocation ? m_endLocation : startLocation();
}

void Activity::setEndLocation(std::optional<GeoCoordinate> location)
{
    setAndNotify(m_endLocation, location, QStringLiteral("endLocation"));
}

void Activity::recalculateExtentsAndStartEndLocationUsingTrack(const Track& points)
{
    // Cleared first, so a track without valid coordinates ends with empty extents and no start or
    // end.
    m_extents.makeEmpty();
    setStartLocation(std::nullopt);
    std::optional<GeoCoordinate> last;
    for (const TrackPoint& point : points) {
        if (!point.coordinate().isValid())
            continue;
        m_extents.takeNoteOfNewCoordinate(point.coordinate());
        if (!m_startLocation)
            setStartLocation(point.coordinate());
        last = point.coordinate();
    }
    // The last valid coordinate, or nullopt when there is none.
    setEndLocation(last);
}

void Activity::recalculateExtentsAndStartEndLocation()
{
    const TrackRef points = track();
    // Without a loaded track, an empty one is scanned, which clears the extents and both
    // locations.
    recalculateExtentsAndStartEndLocationUsingTrack(points ? *points : Track());
}

void Activity::updateStartEndLocationForTrackLessActivity(const GeoCoordinate& coordinate)
{
    // Only activities without coordinate data in their track take their locations from here.
    if (hasTrackDataCoordinatesInformation())
        return;
    const bool neither = !m_startLocation && !m_endLocation;
    const bool same = m_startLocation && m_endLocation && m_startLocation->isEqualToCoordinate(*m_endLocation);
    // A start and end that differ are kept. For example, with start A and end B, nothing changes;
    // with both at A, both move to the new coordinate.
    if (neither || same) {
        setStartLocation(coordinate);
        setEndLocation(coordinate);
    }
}

// ---- searches ----

namespace {

template <class Test>
qint64 searchTrack(const Track* points, qint64 index, int direction, Test test)
{
    // A direction of 0 would test the same index forever. A start index outside the track ends the
    // loop at once and gives -1.
    if (!points || direction == 0)
        return -1;
    for (qint64 i = index; i >= 0 && i < qint64(points->size()); i += direction)
        if (test((*points)[size_t(i)]))
            return i;
    return -1;
}

} // namespace

qint64 Activity::trackPointIndexWithValidCoordinateBeginningAtIndex(qint64 index, int direction) const
{
    const TrackRef points = track();
    return searchTrack(points.get(), index, direction,
                       [](const TrackPoint& point) { return point.coordinate().isValid(); });
}

qint64 Activity::trackPointIndexWithValidTimestampBeginningAtIndex(qint64 index, int direction) const
{
    const TrackRef points = track();
    return searchTrack(points.get(), index, direction,
                       [](const TrackPoint& point) { return point.timeStamp().has_value(); });
}

const TrackPoint* Activity::trackPointWithValidCoordinateBeginningAtIndex(qint64 index, int direction) const
{
    return trackPointWithIndex(trackPointIndexWithValidCoordinateBeginningAtIndex(index, direction));
}

const TrackPoint* Activity::movingTrackPointWithValidCoordinateBeginningAtIndex(qint64 index, int direction) const
{
    const TrackRef points = track();
    const qint64 found = searchTrack(points.get(), index, direction, [](const TrackPoint& point) {
        return point.coordinate().isValid() && !point.isStop();
    });
    return trackPointWithIndex(found);
}

const TrackPoint* Activity::firstTrackPointWithValidCoordinate() const
{
    return trackPointWithValidCoordinateBeginningAtIndex(0, 1);
}

const TrackPoint* Activity::lastTrackPointWithValidCoordinate() const
{
    // On an empty track, countOfTrack() - 1 is -1, which gives -1 and then null.
    return trackPointWithValidCoordinateBeginningAtIndex(countOfTrack() - 1, -1);
}

const TrackPoint* Activity::firstTrackPointWithValidTimestamp() const
{
    return trackPointWithIndex(trackPointIndexWithValidTimestampBeginningAtIndex(0, 1));
}

const TrackPoint* Activity::lastTrackPointWithValidTimestamp() const
{
    return trackPointWithIndex(trackPointIndexWithValidTimestampBeginningAtIndex(countOfTrack() - 1, -1));
}

qint64 Activity::trackPointStartIndexForLapEndingAtIndex(qint64 index) const
{
    const TrackRef points = track();
    // The nearest split point at or before `index`, including `index` itself, or -1 when there is
    // none.
    return searchTrack(points.get(), index, -1, [](const TrackPoint& point) { return point.isSplitPoint(); });
}

// ---- flags ----

void Activity::updateTrackFlags()
{
    // The computed bit is set even without a loaded track, so the flags count as worked out.
    qint64 flags = kTrackFlagsComputed;
    if (const TrackRef points = track())
        flags |= TrackFlagRules::flagsMetTwice(*points, TrackFlagRules::kAll);
    setTrackFlags(quint64(flags));
}

// ---- laps ----

QList<platform::Ref<LapMetrics>> Activity::lapsWithAthlete(TarvikAthlete* athlete)
{
    QList<platform::Ref<LapMetrics>> laps;
    const TrackRef points = track();
    if (!points)
        return laps;
    const qint64 last = qint64(points->size()) - 1;
    qint64 start = 0;
    // The loop stops before the last point, and `i > start` skips a split at the lap's own start.
    // For 10 points with a split at 4, the laps are [0,4] and [4,9], sharing point 4. A one-point
    // track gets no lap.
    for (qint64 i = 0; i < last; ++i) {
        if (i > start && (*points)[size_t(i)].isSplitPoint()) {
            laps.append(LapMetrics::lapMetricsWithActivity(this, start, i, laps.size() + 1));
            start = i;
        }
    }
    if (start < last)
        laps.append(LapMetrics::lapMetricsWithActivity(this, start, last, laps.size() + 1));
    // Properties are filled in only after every lap exists, with lap numbers counting from 1.
    const auto calculations = ActivityServices::calculations();
    for (const auto& lap : std::as_const(laps))
        calculations->updatePropertiesForLap(*this, *lap, athlete);
    return laps;
}

QList<platform::Ref<LapMetrics>> Activity::trackLessLapsWithAthlete(TarvikAthlete* athlete)
{
    QList<platform::Ref<LapMetrics>> laps;
    const auto calculations = ActivityServices::calculations();
    for (qsizetype i = 0; i < m_originalLapData.size(); ++i) {
        // Without points, a lap has no indexes (-1, -1); there is one lap for each entry of the
        // original lap data.
        auto lap = LapMetrics::lapMetricsWithActivity(this, -1, -1, i + 1);
        calculations->updatePropertiesForLap(*this, *lap, athlete);
        laps.append(lap);
    }
    return laps;
}

void Activity::prepareLapsWithAthlete(TarvikAthlete* athlete)
{
    // The points come first; the original lap data is used only when the track has none.
    if (countOfTrack() > 0)
        setLaps(lapsWithAthlete(athlete));
    else if (!m_originalLapData.isEmpty())
        setLaps(trackLessLapsWithAthlete(athlete));
    else
        setLaps({});
}

// ---- merging ----

void Activity::mergeTrackpointsFromActivity(const Activity& other, bool copyPointsAndFixTimestamps)
{
    if (!loadTrackBeforeChange(QStringLiteral("Merging track points")))
        return;
    // The index that the other activity's first point will take.
    const qint64 firstAdded = countOfTrack();
    double shift = 0.0;
    if (firstAdded > 0) {
        const TrackPoint* ownLast = lastTrackPointWithValidTimestamp();
        const TrackPoint* otherFirst = other.firstTrackPointWithValidTimestamp();
        if (ownLast && otherFirst) {
            // When the other activity starts before this one ends, its points are moved later. For
            // example, own last point at 12:00:10 and other first at 12:00:05 give a gap of -5 s
            // and a shift of 6 s, so the other track starts at 12:00:11. The shift is applied only
            // when copying with fixed time stamps.
            const double gap = otherFirst->timeStamp()->timeIntervalSinceDate(*ownLast->timeStamp());
            if (gap < 0)
                shift = std::abs(gap) + 1.0;
        }
    }
    const TrackRef otherPoints = other.track();
    // If the other track is not loaded, nothing is merged, though this activity's own track may
    // already have been loaded.
    if (!otherPoints)
        return;
    // May be null for an activity with no points; appendTrackPoint then makes the array.
    TrackRef points = track();
    // Points are values: the other activity's own points keep their time stamps.
    for (const TrackPoint& source : *otherPoints) {
        TrackPoint point = copyPointsAndFixTimestamps ? source.copy() : source;
        if (copyPointsAndFixTimestamps && shift > 0.0)
            point.offsetTimeStamp(shift);
        // The date is taken from the other activity only when this one had no points before the
        // merge.
        takeNoteOfNewPoint(point, true, nullptr, true);
        appendTrackPoint(std::move(point), points);
    }
    // The joining point becomes a split and a forced stop, so lapsWithAthlete starts a new lap
    // there. If the other track was empty, the index is past the end and this is skipped.
    if (TrackPoint* joined = trackPointWithIndex(firstAdded)) {
        joined->setIsForcedStop(true);
        joined->setIsSplitPoint(true);
    }
}

void Activity::mergeOriginalLapDataFromActivity(const Activity& other)
{
    // An empty list leaves the lap data and its observers untouched.
    if (other.m_originalLapData.isEmpty())
        return;
    // The other activity's laps follow this one's, in their own order.
    setOriginalLapData(m_originalLapData + other.m_originalLapData);
}
