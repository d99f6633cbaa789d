/*
 * Builds and removes the annotation and metric markers drawn along each shown activity's map
 * track. setupMarkersForTrackController walks one track's map coordinates and maps each back to
 * its track point. For each coordinate it picks at most one lap, stop or peak marker, plus start
 * and end markers for matching segments, and then places start and finish markers at the track's
 * ends. Every created marker passes through addMarker, which files it by type key in the track's
 * markerInfo so that removeUserMarkersInTrackController can later remove just that type.
 * resetTrackMarkers removes all six types on every track and rebuilds them from the effective
 * track preferences.
 */
#include "src/charts/TrackViewManagementController.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/transformers/QuantityValueTransformers.h"
#include "framework/common/transformers/TimeIntervalValueTransformer.h"
#include "framework/drawing/QZColors.h"
#include "framework/map/QZMapMultilineMetricMarker.h"
#include "framework/map/QZMapPagingMultilineMetricMarker.h"
#include "framework/map/QZMapTrackAnnotationMarker.h"
#include "framework/map/QZMapTrackController.h"
#include "platform/core/Localization.h"
#include "src/core/calc/TarvikSegments.h"
#include "src/core/library/TarvikDocumentTrackPreferences.h"
#include "src/core/model/Activity.h"

#include <QSet>

namespace {

// The kinds of marker asked for on one track.
struct MarkerKinds {
    bool laps;
    bool markers;
    bool stops;
    bool peaks;
    bool segments;
};

// The time from a stop to the next moving point with a coordinate; empty when none follows.
QString stopDurationLabel(const Activity& activity, const TrackPoint& stop, qint64 index,
                          const TimeIntervalValueTransformer& transformer)
{
    // Searching from index + 1 skips the stop itself. If no later moving point with a coordinate
    // exists, or either point lacks a time stamp, the label is empty.
    const TrackPoint* next = activity.movingTrackPointWithValidCoordinateBeginningAtIndex(index + 1, 1);
    if (!next || !next->timeStamp() || !stop.timeStamp())
        return {};
    // Both times count from the same reference date, so their difference is the stop's length in
    // seconds. For example, 100 and 400 give 300, which the transformer turns into display text.
    const double seconds =
        next->timeStamp()->timeIntervalSinceReferenceDate() - stop.timeStamp()->timeIntervalSinceReferenceDate();
    return transformer.transformedValue(seconds).toString();
}

QString peakLabel(const QZMapCoordinate& coordinate, const SmallDistanceValueTransformer& transformer)
{
    // The altitude is converted to the user's small-distance unit and printed with no decimals,
    // followed by a hair space (U+200A) and the unit name.
    const double altitude = transformer.transformedValue(coordinate.altitude()).toDouble();
    return platform::localizedFormat(QStringLiteral("METR-SDIST:%.0f\\U200A%@"), altitude,
                                     AppPreferences::sharedPreferences().smallDistanceUnitName());
}

} // namespace

void TrackViewManagementController::setupMarkersForTrackController(QZMapTrackController& controller, bool laps,
                                                                   bool markers, bool stops, bool peaks, bool segments,
                                                                   const std::optional<QString>& segmentId,
                                                                   const ActivityRef& activity, bool revealNewMarkers)
{
    // Tracks unknown to this controller, or a null activity, get no markers at all.
    const TrackInfoRef info = infoForTrackController(&controller);
    if (!info || !activity)
        return;
    const TrackPreferencesRef prefs = effectiveTrackPreferences();
    const QZMapExtents::Track& coordinates = *info->track;
    const TrackRef points = activity->track();
    MarkerList newMarkers;

    // Only the first numberOfPeaks entries of the activity's peak list are kept. With a list of 5
    // and a setting of 3, only all[0], all[1] and all[2] get peak markers; with no preferences the
    // count is 0 and no peaks are shown.
    QSet<qint64> peakIndexes;
    if (peaks && activity->trackPeakIndexes()) {
        const qint64 wanted = prefs ? prefs->numberOfPeaks() : 0;
        const QList<qint64>& all = *activity->trackPeakIndexes();
        for (qint64 n = 0; n < wanted && n < all.size(); ++n)
            peakIndexes.insert(all.at(n));
    }
    // Segment match collections are fetched once per track, not once per coordinate. Without a
    // segments source the list stays empty and the segment loop below does nothing.
    QList<TarvikSegmentMatchInfoCollection> collections;
    if (segments && m_segments)
        collections = m_segments->segmentSortedMatchInfoCollectionsForActivity(*activity);
    const SmallDistanceValueTransformer distanceTransformer;
    const TimeIntervalValueTransformer timeTransformer;
    // Read once so that every segment end marker built in this pass uses the same setting.
    const bool showFastest = AppPreferences::sharedPreferences().mapInitiallyShowFastestSegment();

    // Positions index the map's coordinates, not track points; each coordinate carries its track
    // point index through its represented object.
    for (qint64 position = 0; position < qint64(coordinates.size()); ++position) {
        const QZMapCoordinate& coordinate = *coordinates[size_t(position)];
        const TrackViewManagementPointIndexInfo* pointInfo = trackPointIndexInfoFromCoordinateRepresentedObject(coordinate);
        // Coordinates with no index info, or whose index lies past the activity's points, are
        // skipped. When the activity has no track, every coordinate is skipped.
        if (!pointInfo || !points || pointInfo->index() >= qint64(points->size()))
            continue;
        const qint64 index = pointInfo->index();
        const TrackPoint& point = (*points)[size_t(index)];

        // The if/else chain gives a coordinate at most one of lap, stop or peak, in that priority,
        // so a split point that is also a stop gets only the lap marker. A lap matches either a
        // split point itself or a coordinate that carries a split point index.
        if (laps && (point.isSplitPoint() || pointInfo->splitPointIndex() != TrackViewManagementPointIndexInfo::kNotFound)) {
            addMarker(controller.addMultilineMetricMarkerAtCoordinate(position, 0.0),
                      kTrackViewControllerMarkerInfoTypeLapKey, newMarkers, info->markerInfo, revealNewMarkers);
        } else if (stops && point.isStop()) {
            addMarker(controller.addAnnotationMarkerAtCoordinate(
                          position, stopDurationLabel(*activity, point, index, timeTransformer), QZColors::trackStop()),
                      kTrackViewControllerMarkerInfoTypeStopKey, newMarkers, info->markerInfo, revealNewMarkers);
        } else if (peaks && peakIndexes.contains(index)) {
            addMarker(controller.addAnnotationMarkerAtCoordinate(position, peakLabel(coordinate, distanceTransformer),
                                                                 QZColors::trackPeak()),
                      kTrackViewControllerMarkerInfoTypePeakKey, newMarkers, info->markerInfo, revealNewMarkers);
        }

        // Segment markers are added apart from the lap/stop/peak choice, so one coordinate can
        // carry both kinds.
        for (const TarvikSegmentMatchInfoCollection& collection : collections) {
            const TarvikSegmentMatchList& infos = collection.infos();
            if (infos.isEmpty())
                continue;
            const TarvikSegmentMatchInfo& first = *infos.first();
            // When a segment id is given, only that segment's collections make markers. addMarkers
            // passes none, so every segment is shown.
            if (segmentId && first.segmentId() != *segmentId)
                continue;
            const TarvikSegment::Ref segment = m_segments->segmentById(first.segmentId());
            // A missing or unnamed segment gives an empty name instead of skipping the marker.
            const QString name = segment && segment->name() ? *segment->name() : QString();
            // The collection's first match decides placement: a named annotation at its start
            // index and a paging metric marker at its end index. Both carry the whole match list
            // as user info.
            if (index == first.startIndex()) {
                auto marker =
                    controller.addAnnotationMarkerAtCoordinate(position, name, QZColors::trackSegmentMarkerColor());
                if (marker)
                    marker->setUserInfo(QVariant::fromValue(infos));
                addMarker(marker, kTrackViewControllerMarkerInfoTypeSegmentKey, newMarkers, info->markerInfo,
                          revealNewMarkers);
            } else if (index == first.endIndex()) {
                auto marker = controller.addPagingMultilineMetricMarkerAtCoordinate(position, 1.0);
                if (marker) {
                    marker->setUserInfo(QVariant::fromValue(infos));
                    marker->setTintColor(QZColors::trackSegmentMarkerColor());
                    marker->setHeadingBackgroundColor(QZColors::trackSegmentHeadingBackgroundColor());
                    // Fastest and slowest highlights are set only with at least two matches; with
                    // one match, no highlights or page choice are set.
                    if (infos.size() >= 2) {
                        marker->setIndexHighlights(
                            {{collection.fastestIndex(), QZColors::trackSegmentHighlightFastestBackgroundColor()},
                             {collection.slowestIndex(), QZColors::trackSegmentHighlightSlowestBackgroundColor()}});
                        marker->setHighlightPageIndex(collection.fastestIndex());
                        // When the preference asks for it, the marker opens on the fastest match's
                        // page.
                        if (showFastest)
                            marker->setCurrentPageIndex(collection.fastestIndex());
                    }
                    marker->setHeading(name);
                    // One page per match in the collection.
                    marker->setMaxPages(infos.size());
                }
                addMarker(marker, kTrackViewControllerMarkerInfoTypeSegmentInfoKey, newMarkers, info->markerInfo,
                          revealNewMarkers);
            }
        }
    }

    // Start and finish go on the first and last coordinate, so a one-coordinate track gets both at
    // position 0.
    if (markers && !coordinates.empty()) {
        addMarker(controller.addAnnotationMarkerAtCoordinate(0, platform::localized(QStringLiteral("UI:MAP:TRACK:LABEL:Start")),
                                                             QZColors::trackSplitMarkerStart()),
                  kTrackViewControllerMarkerInfoTypeGeneralMarkerKey, newMarkers, info->markerInfo, revealNewMarkers);
        addMarker(controller.addAnnotationMarkerAtCoordinate(qint64(coordinates.size()) - 1,
                                                             platform::localized(QStringLiteral("UI:MAP:TRACK:LABEL:Finish")),
                                                             QZColors::trackSplitMarkerFinish()),
                  kTrackViewControllerMarkerInfoTypeGeneralMarkerKey, newMarkers, info->markerInfo, revealNewMarkers);
    }
    // All markers made in this pass are revealed together, once, after every type is placed.
    if (revealNewMarkers && !newMarkers.empty())
        controller.revealMarkers(newMarkers);
}

void TrackViewManagementController::addMarkers(bool laps, bool markers, bool stops, bool peaks, bool segments)
{
    // Every tracked activity gets the same kinds, with no segment filter and its new markers
    // revealed.
    for (const auto& [key, info] : m_activityTracks)
        setupMarkersForTrackController(*info->mapTrackController, laps, markers, stops, peaks, segments, std::nullopt,
                                       info->activity, true);
}

void TrackViewManagementController::resetTrackMarkers()
{
    // All six types are removed first, so calling this twice does not leave duplicate markers.
    for (const QString& type : {kTrackViewControllerMarkerInfoTypeLapKey, kTrackViewControllerMarkerInfoTypeGeneralMarkerKey,
                                kTrackViewControllerMarkerInfoTypePeakKey, kTrackViewControllerMarkerInfoTypeSegmentKey,
                                kTrackViewControllerMarkerInfoTypeSegmentInfoKey, kTrackViewControllerMarkerInfoTypeStopKey})
        removeUserMarkersWithTypeId(type);
    const TrackPreferencesRef prefs = effectiveTrackPreferences();
    // With no effective preferences, the tracks are left with no markers.
    if (!prefs)
        return;
    addMarkers(prefs->showSplitMarkers(), prefs->showMyMarkers(), prefs->showStops(), prefs->showPeaks(),
               prefs->showSegments());
}

void TrackViewManagementController::addUserMarker(const MarkerRef& marker, const QString& typeId, MarkerInfo& markerInfo)
{
    // There is no duplicate check, so adding the same marker twice lists it twice.
    markerInfo[typeId].push_back(marker);
}

void TrackViewManagementController::addMarker(const MarkerRef& marker, const QString& typeId, MarkerList& newMarkers,
                                              MarkerInfo& markerInfo, bool revealNewMarkers)
{
    // Null markers and empty type keys are dropped, so they are neither recorded nor revealed.
    if (!marker || typeId.isEmpty())
        return;
    addUserMarker(marker, typeId, markerInfo);
    // Markers are gathered for revealing only when asked; otherwise newMarkers is left untouched.
    if (revealNewMarkers)
        newMarkers.push_back(marker);
}

void TrackViewManagementController::removeUserMarkersInTrackController(QZMapTrackController& controller,
                                                                       const QString& typeId)
{
    const TrackInfoRef info = infoForTrackController(&controller);
    if (!info)
        return;
    // Only markers recorded under this type are removed; other types on the track stay.
    const auto found = info->markerInfo.find(typeId);
    if (found == info->markerInfo.end())
        return;
    // The list is taken out and its entry erased before the controller removes the markers, so
    // markerInfo no longer refers to them at that point.
    const MarkerList markers = std::move(found->second);
    info->markerInfo.erase(found);
    controller.removeMarkers(markers);
}

void TrackViewManagementController::removeUserMarkersWithTypeId(const QString& typeId)
{
    // Applies to every tracked activity's track controller.
    for (const auto& [key, info] : m_activityTracks)
        removeUserMarkersInTrackController(*info->mapTrackController, typeId);
}
