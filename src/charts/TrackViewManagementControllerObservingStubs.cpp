// Placeholder bodies of the observing side (observation, selections, places, editing and the
// region context); each goes as its real body lands in the observing side's own files.
#include "src/charts/TrackViewManagementController.h"

// Empty bodies: bound, pixel, layout, zoom and animation changes of the map have no effect, and no
// delegate hears of a new center.
void TrackViewManagementController::mapWillUpdateBounds(QZMap&) {}
void TrackViewManagementController::mapDidUpdateBounds(QZMap&) {}
void TrackViewManagementController::mapDidChangePixelBounds(QZMap&, bool, bool) {}
void TrackViewManagementController::mapDidChangeContentLayoutRect(QZMap&) {}
void TrackViewManagementController::mapDidChangeZoom(QZMap&) {}
void TrackViewManagementController::mapAnimationWillStart(QZMap&, int) {}
void TrackViewManagementController::mapAnimationDidEnd(QZMap&) {}
// The placeholder frame is ignored, so the map's content layout rect is not updated from the split
// view.
void TrackViewManagementController::multiSplitViewDidChangeFrameOfPlaceholder(QZMultiSplitView&,
                                                                              QZMultiSplitLayoutAreaPlaceholderView&,
                                                                              const QRectF&)
{
}

// Every key-value change reported to the controller is ignored, whatever its context.
void TrackViewManagementController::observeValueForKeyPath(const QString&, platform::Object*,
                                                           const platform::KeyValueChange&, const void*)
{
}

// Starting and stopping register and remove nothing, so no preference, configuration or segment
// change reaches the controller.
void TrackViewManagementController::startObserving() {}
void TrackViewManagementController::stopObserving() {}
void TrackViewManagementController::addObserversForZone(TarvikDocumentZone&) {}
void TrackViewManagementController::removeObserversForZone(TarvikDocumentZone&) {}
// Zone sets, track preferences, activities and map preferences are not observed, and no zone set
// is ever recorded as mid-change.
void TrackViewManagementController::addObserversForZones(const platform::Ref<TarvikDocumentZonesPreferences>&) {}
void TrackViewManagementController::removeObserversFromZones(const platform::Ref<TarvikDocumentZonesPreferences>&) {}
void TrackViewManagementController::addObserversForTrackPreferences(const TrackPreferencesRef&) {}
void TrackViewManagementController::removeObserversFromTrackPreferences(const TrackPreferencesRef&) {}
void TrackViewManagementController::addObserversForActivity(const ActivityRef&) {}
void TrackViewManagementController::removeObserversForActivity(const ActivityRef&) {}
void TrackViewManagementController::addObserversForMapPreferences() {}
void TrackViewManagementController::removeObserversFromMapPreferences() {}
void TrackViewManagementController::zonesWillChangeZonesOptionNotification(const platform::Notification&) {}
void TrackViewManagementController::zonesDidChangeZonesOptionNotification(const platform::Notification&) {}
// Track changes, point selections, segment additions and removals, and configuration switches all
// have no effect.
void TrackViewManagementController::activityTrackChangeNotification(const platform::Notification&) {}
void TrackViewManagementController::activityTrackPointSelectionNotification(const platform::Notification&) {}
void TrackViewManagementController::segmentAddedNotification(const platform::Notification&) {}
void TrackViewManagementController::segmentRemovedNotification(const platform::Notification&) {}
void TrackViewManagementController::willSwitchConfiguration(const platform::Notification&) {}
void TrackViewManagementController::didSwitchConfiguration(const platform::Notification&) {}

// Selections are neither added, updated nor removed.
void TrackViewManagementController::addOrUpdateSelectionWithId(const std::shared_ptr<void>&, qint64, qint64,
                                                               const Activity*)
{
}

void TrackViewManagementController::removeSelectionsWithIds(const std::vector<std::shared_ptr<void>>&, const Activity*)
{
}

// Returns no activity and writes neither out-parameter, so callers keep whatever values they
// passed in.
TrackViewManagementController::ActivityRef TrackViewManagementController::currentSelectionBoundaries(qint64*,
                                                                                                     qint64*) const
{
    return nullptr;
}

// Point updates and selections change nothing on the map.
void TrackViewManagementController::updateTrackPointsForActivity(const ActivityRef&, const QList<const TrackPoint*>&) {}
void TrackViewManagementController::selectTrackPointsForActivity(const ActivityRef&, const QList<const TrackPoint*>&) {}

// Always returns an empty list, whatever track or points are passed.
std::vector<Ref<QZMapCoordinate>> TrackViewManagementController::findMapCoordinatesForActivity(
    const Activity&, const QZMapExtents::Track&, const QList<const TrackPoint*>&) const
{
    return {};
}

// No coordinate is changed.
void TrackViewManagementController::updateCoordinates(const std::vector<Ref<QZMapCoordinate>>&, const Activity&) {}

// No place is produced for any activity, and showing or updating places does nothing.
std::shared_ptr<QZMapPlace> TrackViewManagementController::placeForActivity(const ActivityRef&, bool)
{
    return nullptr;
}

void TrackViewManagementController::showPlacesForActivities(const ActivityList&, bool, bool) {}
void TrackViewManagementController::updatePlaceForActivity(const ActivityRef&) {}

// No region name is built; the result is always nullopt, whatever the city, region or country.
std::optional<QString> TrackViewManagementController::contextRegionDisplayNameWithCity(const std::optional<QString>&,
                                                                                       const std::optional<QString>&,
                                                                                       const QZMapCountry*)
{
    return std::nullopt;
}

// Both context-info builders return an empty map.
QVariantMap TrackViewManagementController::regionInformationContextInfoForCoordinate(const Ref<QZMapCoordinate>&, bool,
                                                                                     const std::optional<QPointF>&) const
{
    return {};
}

QVariantMap TrackViewManagementController::prepareContextInfoForCoordinate(const Ref<QZMapCoordinate>&) const
{
    return {};
}

// The region info is not stored on the activities.
void TrackViewManagementController::setActivitiesRegionInfo(const ActivityList&, const QVariantMap&) {}

// Nothing is done to bring segments into view.
void TrackViewManagementController::ensureSegmentsVisible() {}

// No segment marker is ever found, and removal always reports false.
std::shared_ptr<QZMarker> TrackViewManagementController::segmentMarkerOfClass(const QString&, const QString&,
                                                                              QZMapTrackController&) const
{
    return nullptr;
}

bool TrackViewManagementController::removeSegmentMarker(const std::shared_ptr<QZMarker>&, const QString&, TrackInfo&)
{
    return false;
}

// No match info is read from a paging marker.
platform::Ref<TarvikSegmentMatchInfo> TrackViewManagementController::currentMatchInfoInPagingMarker(const QZMarker&)
{
    return nullptr;
}

// Returning nullopt for both metric requests means no metrics are supplied for markers or
// selections.
std::optional<QZMarkerMetrics> TrackViewManagementController::trackControllerNeedsMetricsForMarker(
    QZMapTrackController&, QZMapMultilineMetricMarker&, const Ref<QZMapCoordinate>&)
{
    return std::nullopt;
}

std::optional<QZMarkerMetrics> TrackViewManagementController::trackControllerNeedsMetricsForSelection(
    QZMapTrackController&, const QZMapTrackSelectionRef&)
{
    return std::nullopt;
}

// The placeholder text is always empty.
QString TrackViewManagementController::trackControllerNeedsPlaceholderText(QZMapTrackController&)
{
    return {};
}

// Clicks, tear-offs, coordinate moves and coordinate selections from the track controller are all
// ignored.
void TrackViewManagementController::trackControllerDidClickOnMetricsMarker(QZMapTrackController&,
                                                                           QZMapMultilineMetricMarker&,
                                                                           const Ref<QZMapCoordinate>&,
                                                                           const platform::Event&)
{
}

void TrackViewManagementController::trackControllerDidTearOffMetrics(QZMapTrackController&, QZMapMultilineMetricMarker&,
                                                                     const Ref<QZMapCoordinate>&, const platform::Event&)
{
}

void TrackViewManagementController::trackControllerDidMoveCoordinates(QZMapTrackController&,
                                                                      const std::vector<Ref<QZMapCoordinate>>&)
{
}

void TrackViewManagementController::trackControllerDidSelectCoordinates(QZMapTrackController&,
                                                                        const std::vector<Ref<QZMapCoordinate>>&)
{
}
