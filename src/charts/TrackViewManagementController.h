#pragma once

#include "framework/controls/QZMarkerMetricsDrawer.h"
#include "framework/controls/QZMultiSplitLayoutAreaPlaceholderView.h"
#include "framework/map/QZMapCoordinate.h"
#include "framework/map/QZMapTrack.h"
#include "framework/map/QZMapTrackControllerDelegates.h"
#include "framework/map/QZMapUpdateDelegate.h"
#include "framework/map/QZMapView.h"
#include "platform/core/IndexSet.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "src/charts/ChartStepDistanceCache.h"
#include "src/core/library/TarvikDocumentVariableConfiguration.h"
#include "src/core/model/Track.h"
#include "src/views/TrackViewManagementControllerEditorDelegate.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVariantMap>

#include <limits>
#include <map>
#include <optional>
#include <memory>
#include <vector>

class Activity;
class GeoCoordinate;
class LapMetrics;
class QZMapCountryCode;
class QZMapExtents;
class QZMapPlace;
class QZMapTrackController;
class QZMarker;
class TarvikActivityTypes;
class TarvikAthlete;
class TarvikAthleteWeightHistoryItem;
class TarvikChartSelectionCoordinator;
class TarvikDocumentTrackPreferences;
class TarvikDocumentVariableConfigurationItem;
class TarvikDocumentZone;
class TarvikDocumentZones;
class TarvikDocumentZonesPreferences;
class TarvikQuickMetricsController;
class TarvikSegment;
class TarvikSegmentMatchInfo;
class TarvikSegments;
class TrackViewManagementController;

// Marker type keys: every marker added to a track is recorded under one of them, so that a kind
// can be taken off all tracks at once.
inline const QString kTrackViewControllerMarkerInfoTypeLapKey = QStringLiteral("kTrackViewControllerMarkerInfoTypeLapKey");
inline const QString kTrackViewControllerMarkerInfoTypeGeneralMarkerKey =
    QStringLiteral("kTrackViewControllerMarkerInfoTypeGeneralMarkerKey");
inline const QString kTrackViewControllerMarkerInfoTypePeakKey = QStringLiteral("kTrackViewControllerMarkerInfoTypePeakKey");
inline const QString kTrackViewControllerMarkerInfoTypeSegmentKey =
    QStringLiteral("kTrackViewControllerMarkerInfoTypeSegmentKey");
inline const QString kTrackViewControllerMarkerInfoTypeSegmentInfoKey =
    QStringLiteral("kTrackViewControllerMarkerInfoTypeSegmentInfoKey");
inline const QString kTrackViewControllerMarkerInfoTypeStopKey = QStringLiteral("kTrackViewControllerMarkerInfoTypeStopKey");

// Keys of the region context of a map coordinate; an entry is present only when it has a value.
inline const QString kTrackViewManagementControllerCoordinateContextInfoKey =
    QStringLiteral("kTrackViewManagementControllerCoordinateContextInfoKey");
inline const QString kTrackViewManagementControllerWindowFrameContextInfoKey =
    QStringLiteral("kTrackViewManagementControllerWindowFrameContextInfoKey");
inline const QString kTrackViewManagementControllerRegionCountryCodeContextInfoKey =
    QStringLiteral("kTrackViewManagementControllerRegionCountryCodeContextInfoKey");
inline const QString kTrackViewManagementControllerRegionDivisionContextInfoKey =
    QStringLiteral("kTrackViewManagementControllerRegionDivisionContextInfoKey");
inline const QString kTrackViewManagementControllerRegionCityContextInfoKey =
    QStringLiteral("kTrackViewManagementControllerRegionCityContextInfoKey");
inline const QString kTrackViewManagementControllerRegionDisplayNameContextInfoKey =
    QStringLiteral("kTrackViewManagementControllerRegionDisplayNameContextInfoKey");
inline const QString kTrackViewManagementControllerRegionStatusTextContextInfoKey =
    QStringLiteral("kTrackViewManagementControllerRegionStatusTextContextInfoKey");

// The represented object of every converted map coordinate: the index of its track point, and
// the track index of a split point it stands for (a split point whose coordinate was invalid,
// or the last coordinate of the track).
class TrackViewManagementPointIndexInfo {
public:
    static constexpr qint64 kNotFound = std::numeric_limits<qint64>::max();

    explicit TrackViewManagementPointIndexInfo(qint64 index) : m_index(index) {}

    qint64 index() const { return m_index; }
    qint64 splitPointIndex() const { return m_splitPointIndex; }
    void setSplitPointIndex(qint64 index) { m_splitPointIndex = index; }

private:
    qint64 m_index;
    qint64 m_splitPointIndex = kNotFound;
};

// The host of the map (the track view controller): told of centre changes and of the user's
// wish to edit a segment.
class TrackViewManagementControllerDelegate {
public:
    virtual ~TrackViewManagementControllerDelegate() = default;
    virtual void trackViewManagementControllerDidUpdateCenter(TrackViewManagementController& controller,
                                                              const Ref<QZMapCoordinate>& center, double zoom) = 0;
    virtual void trackViewManagementControllerWantsToEditSegmentEndingAtCoordinate(
        TrackViewManagementController& controller, const Ref<QZMapCoordinate>& coordinate,
        const platform::Ref<TarvikSegmentMatchInfo>& matchInfo) = 0;
};

// Stands between the selected activities and one map view: converts each activity's track into
// map coordinates, adds one map track for it, colours it by zones and segment matches and
// places markers on it (laps, stops, peaks, segments, start and finish). It keeps the map's
// preferences in step with the document's track settings and the application's map options.
// Main thread only.
class TrackViewManagementController : public platform::KeyValueObserver,
                                      public QZMapTrackControllerMarkerDelegate,
                                      public QZMapTrackControllerEditorDelegate,
                                      public QZMapUpdateDelegate,
                                      public QZMultiSplitLayoutAreaPlaceholderViewProxy,
                                      public TrackViewCoordinateEditingSource {
public:
    using ActivityRef = platform::Ref<Activity>;
    using ActivityList = QList<ActivityRef>;
    using ConfigurationRef = TarvikDocumentVariableConfiguration::ItemRef;
    using TrackPreferencesRef = platform::Ref<TarvikDocumentTrackPreferences>;
    using MarkerRef = std::shared_ptr<QZMarker>;
    using MarkerList = std::vector<MarkerRef>;
    // Marker type key to the markers of that type on one track.
    using MarkerInfo = std::map<QString, MarkerList>;

    // What is kept per map track.
    struct TrackInfo {
        ActivityRef activity;
        // The very list the map track holds: appending or replacing changes it in place.
        QZMapTrackRef track;
        std::shared_ptr<TarvikQuickMetricsController> metricsController;
        QZMapTrackController* mapTrackController = nullptr;
        MarkerInfo markerInfo;
    };
    using TrackInfoRef = std::shared_ptr<TrackInfo>;
    using TrackInfoList = QList<TrackInfoRef>;

    // The coordinator may be null; it is told setTrackController with this manager. The initial
    // location and zoom are the host's; they are not used here.
    TrackViewManagementController(TarvikChartSelectionCoordinator* selectionCoordinator,
                                  TarvikDocumentVariableConfiguration::Ref configuration,
                                  platform::Ref<TarvikAthlete> athlete, platform::Ref<TarvikSegments> segments,
                                  platform::Ref<TarvikActivityTypes> activityTypes,
                                  const Ref<QZMapCoordinate>& initialLocation = nullptr, double initialZoom = 0.0);
    ~TrackViewManagementController() override;
    TrackViewManagementController(const TrackViewManagementController&) = delete;
    TrackViewManagementController& operator=(const TrackViewManagementController&) = delete;

    // ---- members -------------------------------------------------------------------------
    TrackViewManagementControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(TrackViewManagementControllerDelegate* delegate) { m_delegate = delegate; }
    QZMapView* mapView() const { return m_mapView.data(); }
    // The host calls it once its view is loaded, and with null before the view goes away.
    void setMapView(QZMapView* mapView);
    TarvikChartSelectionCoordinator* selectionCoordinator() const { return m_selectionCoordinator; }
    const TarvikDocumentVariableConfiguration::Ref& variableConfiguration() const { return m_variableConfiguration; }
    void setVariableConfiguration(TarvikDocumentVariableConfiguration::Ref configuration);
    const ConfigurationRef& currentConfiguration() const { return m_currentConfiguration; }
    void setCurrentConfiguration(ConfigurationRef configuration);
    const TrackPreferencesRef& fixedTrackPreferences() const { return m_fixedTrackPreferences; }
    void setFixedTrackPreferences(TrackPreferencesRef preferences) { m_fixedTrackPreferences = std::move(preferences); }
    // The fixed preferences when set, else the current configuration's track settings.
    TrackPreferencesRef effectiveTrackPreferences() const;
    const platform::Ref<TarvikAthlete>& athlete() const { return m_athlete; }
    void setAthlete(platform::Ref<TarvikAthlete> athlete) { m_athlete = std::move(athlete); }
    const platform::Ref<TarvikSegments>& segments() const { return m_segments; }
    const platform::Ref<TarvikActivityTypes>& activityTypes() const { return m_activityTypes; }
    bool recorderMode() const { return m_recorderMode; }
    void setRecorderMode(bool on) { m_recorderMode = on; }
    TrackViewManagementControllerEditorDelegate* editorDelegate() const { return m_editorDelegate; }
    void setEditorDelegate(TrackViewManagementControllerEditorDelegate* delegate) { m_editorDelegate = delegate; }
    bool isApplyingCoordinateChanges() const override { return m_isApplyingCoordinateChanges; }
    bool isDeletingSegment() const { return m_isDeletingSegment; }
    const TarvikDocumentZones* zonesOptionChangingInProgress() const { return m_zonesOptionChangingInProgress; }

    // ---- configuration -------------------------------------------------------------------
    void setCurrentConfigurationForActivities(const ActivityList& activities);
    // The lowest selection order among these and the displayed activities; null when none.
    ActivityRef primaryActivityWithNewActivities(const ActivityList& newActivities) const;
    void updateMapPreferences();
    void updateZoomPreferences();

    // ---- tracks --------------------------------------------------------------------------
    void showActivities(const ActivityList& activities, const QList<platform::Ref<TarvikSegment>>& segments);
    void showNewActivities(const ActivityList& activities, bool updateImmediately);
    void addActivity(const ActivityRef& activity, bool updateImmediately);
    void redisplayActivity(const ActivityRef& activity);
    void appendNewTrackPointsForActivity(const ActivityRef& activity);
    void replaceTrackForActivity(const ActivityRef& activity);
    void removeTrackForInfo(const TrackInfoRef& info);
    void removeTracksForInfos(const TrackInfoList& infos);
    void removeAllTrackInfos();
    ActivityList allDisplayedActivities() const;
    bool isDisplayingTracks() const { return !m_activityTracks.empty(); }
    TrackInfoRef infoForActivity(const Activity* activity) const;
    TrackInfoRef infoForTrackController(const QZMapTrackController* controller) const;
    static const void* dictionaryKeyForTrackController(const QZMapTrackController* controller) { return controller; }
    // Each out-list is written only when it is not empty.
    void filterNewAndRemoveOldActivities(const ActivityList& activities, ActivityList* newActivities,
                                         TrackInfoList* infosToRemove) const;
    // A null lap removes the highlight.
    void showLap(const LapMetrics* lap, const Activity* activity);
    void highlightTrackOfActivity(const Activity* activity, qint64 fromIndex, qint64 toIndex);
    void removeTrackHighlightOfActivity(const Activity* activity);
    void resetTrackColors();

    // ---- conversion and index mapping ----------------------------------------------------
    static QZMapTrackRef convertedTrackFromActivityTrack(const Track& track, qint64 startIndex);
    static std::shared_ptr<TrackViewManagementPointIndexInfo> makeRepresentedObjectForTrackPointIndex(qint64 index);
    // Null for a coordinate that was not converted here.
    static TrackViewManagementPointIndexInfo* trackPointIndexInfoFromCoordinateRepresentedObject(
        const QZMapCoordinate& coordinate);
    // The coordinate's track index, or kNotFound.
    static qint64 trackPointIndexFromCoordinateRepresentedObject(const QZMapCoordinate& coordinate);
    static qint64 mappedIndex(qint64 trackIndex, const QZMapExtents::Track& track, qint64 startPosition,
                              bool mustMatchExactly);
    static platform::IndexSet mappedIndexes(const platform::IndexSet& trackIndexes, const QZMapExtents::Track& track,
                                            bool mustMatchExactly);

    // ---- decoration ----------------------------------------------------------------------
    void decorateTrackOfTrackController(QZMapTrackController& controller);
    // The zone values of each stretch between neighbouring coordinates (primary, and secondary
    // when asked), in the user's metric chart units.
    struct DecorationValues {
        std::vector<double> primary;
        std::vector<double> secondary;
    };
    DecorationValues measureStretches(const Activity& activity, const QZMapExtents::Track& coordinates, int primaryType,
                                      std::optional<int> secondaryType,
                                      const std::shared_ptr<const TrackStepDistances>& steps) const;
    void redecorateTracks();
    void decorateSegmentsOfTrackController(QZMapTrackController& controller);
    void redoSegmentDecoration();
    void updateSegments();
    // The strength of a stretch whose secondary value `value` lies in zone `zoneIndex`.
    static double decorationStrengthForZoneIndex(const TarvikDocumentZones& zones, qint64 zoneIndex, double value);
    // Heart rate (6): the zone set's factor (and constant); speed (0): 3.6; else 1.0.
    static double zonesValueFactorForZones(const TarvikDocumentZones& zones,
                                           const TarvikAthleteWeightHistoryItem* item, double* addConstant);

    // ---- markers -------------------------------------------------------------------------
    void setupMarkersForTrackController(QZMapTrackController& controller, bool laps, bool markers, bool stops,
                                        bool peaks, bool segments, const std::optional<QString>& segmentId,
                                        const ActivityRef& activity, bool revealNewMarkers);
    void addMarkers(bool laps, bool markers, bool stops, bool peaks, bool segments);
    void resetTrackMarkers();
    static void addUserMarker(const MarkerRef& marker, const QString& typeId, MarkerInfo& markerInfo);
    static void addMarker(const MarkerRef& marker, const QString& typeId, MarkerList& newMarkers,
                          MarkerInfo& markerInfo, bool revealNewMarkers);
    void removeUserMarkersInTrackController(QZMapTrackController& controller, const QString& typeId);
    void removeUserMarkersWithTypeId(const QString& typeId);

private:
    // Map preferences of a newly attached view.
    void prepareMapPreferences();
    void addTrackInfo(const TrackInfoRef& info);
    // Decoration measures every stretch of a track: the tables of the activities about to be
    // shown are made side by side first, and kept while their tracks are shown unchanged.
    void prepareStepDistancesForActivities(const ActivityList& activities);

    TrackViewManagementControllerDelegate* m_delegate = nullptr;
    QPointer<QZMapView> m_mapView;
    TarvikChartSelectionCoordinator* m_selectionCoordinator = nullptr;
    TarvikDocumentVariableConfiguration::Ref m_variableConfiguration;
    ConfigurationRef m_currentConfiguration;
    TrackPreferencesRef m_fixedTrackPreferences;
    platform::Ref<TarvikAthlete> m_athlete;
    ChartStepDistanceCache m_stepDistances;
    platform::Ref<TarvikSegments> m_segments;
    platform::Ref<TarvikActivityTypes> m_activityTypes;
    std::map<const void*, TrackInfoRef> m_activityTracks;
    const TarvikDocumentZones* m_zonesOptionChangingInProgress = nullptr;
    bool m_recorderMode = false;
    TrackViewManagementControllerEditorDelegate* m_editorDelegate = nullptr;
    bool m_isApplyingCoordinateChanges = false;
    bool m_isDeletingSegment = false;


public:
    // ==== observation, selection, places and editing ======================================
    // Everything from here to the end of the class belongs to the observing side.

    // Map update delegate and split-view proxy.
    void mapWillUpdateBounds(QZMap& map) override;
    void mapDidUpdateBounds(QZMap& map) override;
    void mapDidChangePixelBounds(QZMap& map, bool originChanged, bool sizeChanged) override;
    void mapDidChangeContentLayoutRect(QZMap& map) override;
    void mapDidChangeZoom(QZMap& map) override;
    void mapAnimationWillStart(QZMap& map, int performanceMode) override;
    void mapAnimationDidEnd(QZMap& map) override;
    void multiSplitViewDidChangeFrameOfPlaceholder(QZMultiSplitView& view,
                                                   QZMultiSplitLayoutAreaPlaceholderView& placeholder,
                                                   const QRectF& frame) override;

    void observeValueForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;

    // Observation.
    void addObserversForZone(TarvikDocumentZone& zone);
    void removeObserversForZone(TarvikDocumentZone& zone);
    // The application-wide observations (preferences, configuration switches, segments), made
    // by the constructor and ended by the destructor.
    void startObserving();
    void stopObserving();
    void addObserversForZones(const platform::Ref<TarvikDocumentZonesPreferences>& zonesConfiguration);
    // Removes from exactly the zone sets observed, whatever the configuration holds by now.
    void removeObserversFromZones(const platform::Ref<TarvikDocumentZonesPreferences>& zonesConfiguration);
    void addObserversForTrackPreferences(const TrackPreferencesRef& preferences);
    void removeObserversFromTrackPreferences(const TrackPreferencesRef& preferences);
    void addObserversForActivity(const ActivityRef& activity);
    void removeObserversForActivity(const ActivityRef& activity);
    void addObserversForMapPreferences();
    void removeObserversFromMapPreferences();
    void zonesWillChangeZonesOptionNotification(const platform::Notification& notification);
    void zonesDidChangeZonesOptionNotification(const platform::Notification& notification);
    void activityTrackChangeNotification(const platform::Notification& notification);
    void activityTrackPointSelectionNotification(const platform::Notification& notification);
    void segmentAddedNotification(const platform::Notification& notification);
    void segmentRemovedNotification(const platform::Notification& notification);
    void willSwitchConfiguration(const platform::Notification& notification);
    void didSwitchConfiguration(const platform::Notification& notification);

    // Selections.
    void addOrUpdateSelectionWithId(const std::shared_ptr<void>& identifier, qint64 fromIndex, qint64 toIndex,
                                    const Activity* activity);
    void removeSelectionsWithIds(const std::vector<std::shared_ptr<void>>& identifiers, const Activity* activity);
    // The activity of the map's current selection and its first and last track index; null when none.
    ActivityRef currentSelectionBoundaries(qint64* startIndex, qint64* endIndex) const;

    // Track points changed or selected elsewhere, named by their index in the activity's track
    // (as the activity's notifications carry them).
    void updateTrackPointsForActivity(const ActivityRef& activity, const QList<qint64>& affectedTrackPoints);
    void selectTrackPointsForActivity(const ActivityRef& activity, const QList<qint64>& selectedTrackPoints);
    // In track order; the walk ends once every distinct point was found.
    std::vector<Ref<QZMapCoordinate>> findMapCoordinatesForActivity(const Activity& activity,
                                                                    const QZMapExtents::Track& coordinates,
                                                                    const QList<qint64>& trackPoints) const;
    void updateCoordinates(const std::vector<Ref<QZMapCoordinate>>& coordinates, const Activity& activity);

    // Places.
    std::shared_ptr<QZMapPlace> placeForActivity(const ActivityRef& activity, bool forUpdate);
    void showPlacesForActivities(const ActivityList& activities, bool forceZoom, bool preventZoom);
    void updatePlaceForActivity(const ActivityRef& activity);

    // Region context.
    static std::optional<QString> contextRegionDisplayNameWithCity(const std::optional<QString>& city,
                                                                   const std::optional<QString>& division,
                                                                   const QZMapCountryCode* country);
    // `pointInView` null for none (no window frame entry).
    QVariantMap regionInformationContextInfoForCoordinate(const Ref<QZMapCoordinate>& coordinate,
                                                          bool coordinateStatusText,
                                                          const std::optional<QPointF>& pointInView) const;
    QVariantMap prepareContextInfoForCoordinate(const Ref<QZMapCoordinate>& coordinate) const;
    static void setActivitiesRegionInfo(const ActivityList& activities, const QVariantMap& context);

    // Segments.
    void ensureSegmentsVisible();
    // Info: the paging metric marker of a segment's matches; Name: its annotation marker.
    enum class SegmentMarkerClass { Info, Name };
    // The last marker of the class whose user info lists a match of the segment; null when none.
    std::shared_ptr<QZMarker> segmentMarkerOfClass(SegmentMarkerClass markerClass, const QString& segmentId,
                                                   QZMapTrackController& controller) const;
    bool removeSegmentMarker(const std::shared_ptr<QZMarker>& marker, const QString& segmentId, TrackInfo& info);
    static platform::Ref<TarvikSegmentMatchInfo> currentMatchInfoInPagingMarker(const QZMarker& marker);

    // Map track delegate answers.
    std::optional<QZMarkerMetrics> trackControllerNeedsMetricsForMarker(QZMapTrackController& controller,
                                                                        QZMapMultilineMetricMarker& marker,
                                                                        const Ref<QZMapCoordinate>& coordinate) override;
    std::optional<QZMarkerMetrics> trackControllerNeedsMetricsForSelection(
        QZMapTrackController& controller, const QZMapTrackSelectionRef& selection) override;
    QString trackControllerNeedsPlaceholderText(QZMapTrackController& controller) override;
    void trackControllerDidClickOnMetricsMarker(QZMapTrackController& controller, QZMapMultilineMetricMarker& marker,
                                                const Ref<QZMapCoordinate>& coordinate,
                                                const platform::Event& event) override;
    void trackControllerDidTearOffMetrics(QZMapTrackController& controller, QZMapMultilineMetricMarker& marker,
                                          const Ref<QZMapCoordinate>& coordinate, const platform::Event& event) override;
    void trackControllerDidMoveCoordinates(QZMapTrackController& controller,
                                           const std::vector<Ref<QZMapCoordinate>>& coordinates) override;
    void trackControllerDidSelectCoordinates(QZMapTrackController& controller,
                                             const std::vector<Ref<QZMapCoordinate>>& coordinates) override;

private:
    // ==== observing side's helpers and state ================================================
    bool reactToTrackPreferenceChange(const void* context, const platform::KeyValueChange& change);
    bool reactToMapPreferenceChange(const void* context);
    void zoneItemDidChange(const TarvikDocumentZone& zone);
    void showMarkersOfKind(bool show, const QString& typeId, bool laps, bool markers, bool stops, bool peaks);
    // The overlay the track settings store, applied to the map; an index outside the map's list
    // leaves the map's overlay as it is.
    void applyStoredOverlayProvider();
    static bool isLapMarker(const TrackInfo& info, const QZMarker& marker);
    static bool isSegmentInfoMarker(const TrackInfo& info, const QZMarker& marker);
    bool usesPace(const Activity& activity) const;

    // Observed objects, kept so that observers are removed from exactly these.
    TrackPreferencesRef m_observedTrackPreferences;
    QList<platform::Ref<TarvikDocumentZones>> m_observedZones;
    QList<platform::Ref<TarvikDocumentZone>> m_observedZoneItems;
    std::shared_ptr<platform::Object> m_observedMapPreferences;
    std::vector<platform::NotificationObservation> m_notificationTokens;
    std::vector<platform::NotificationObservation> m_zonesNotificationTokens;
    std::map<const Activity*, std::vector<platform::NotificationObservation>> m_activityNotificationTokens;
    bool m_observingApplicationPreferences = false;
};
