#pragma once

#include "framework/map/QZMapTrackControllerDelegates.h"
#include "platform/core/Ref.h"
#include "src/charts/TarvikChartSelectionCoordinator.h"

#include <QVariantList>

#include <memory>
#include <vector>

class Activity;
class QZChartSeriesSelection;
class TarvikActivitySelectionCoordinator;

// Told of every chart selection the coordinator hears of, whether or not it reached the map.
class TarvikActivitySelectionCoordinatorDelegate {
public:
    virtual ~TarvikActivitySelectionCoordinatorDelegate() = default;
    // The indexes are the selection's track range, -1 and -1 when it has none.
    virtual void activitySelectionCoordinatorDidChangeSelection(TarvikActivitySelectionCoordinator& coordinator,
                                                                const std::shared_ptr<QZChartSeriesSelection>& selection,
                                                                const platform::Ref<Activity>& activity,
                                                                qint64 fromIndex, qint64 toIndex) = 0;
};

// Keeps the selected stretches of an activity's track in step between its chart series and its
// map track: a stretch selected on one chart series shows on the map track and on the activity's
// other series, a stretch selected on the map on its series, and removals follow both ways. A
// chart selection and the map selection that mirrors it share one identifier object.
//
// While one side is being mirrored its flag is set, so the changes made on the other side are not
// sent back; while the companion coordinator (of a paired window) is locked, it ignores what this
// one changes, and while this one is locked it changes nothing. Main thread only.
class TarvikActivitySelectionCoordinator : public TarvikChartSelectionCoordinator,
                                           public QZMapTrackControllerSelectionDelegate {
public:
    using SelectionRef = std::shared_ptr<QZChartSeriesSelection>;
    using ActivityRef = platform::Ref<Activity>;

    TarvikActivitySelectionCoordinator() = default;
    TarvikActivitySelectionCoordinator(const TarvikActivitySelectionCoordinator&) = delete;
    TarvikActivitySelectionCoordinator& operator=(const TarvikActivitySelectionCoordinator&) = delete;

    // Neither is owned: the managers set themselves and clear the reference when they go.
    ChartViewManagementController* chartController() const { return m_chartController; }
    void setChartController(ChartViewManagementController* controller) override { m_chartController = controller; }
    TrackViewManagementController* trackController() const { return m_trackController; }
    void setTrackController(TrackViewManagementController* controller) override { m_trackController = controller; }
    TarvikActivitySelectionCoordinatorDelegate* delegate() const { return m_delegate; }
    void setDelegate(TarvikActivitySelectionCoordinatorDelegate* delegate) { m_delegate = delegate; }

    bool isMirroringChartToTrack() const { return m_chartToTrack; }
    bool isMirroringTrackToChart() const { return m_trackToChart; }

    // The track range of a chart selection, by the kind of its series' item; false (and -1, -1)
    // when it has none.
    bool trackRangeOfChartSelection(const QZChartSeries& series, const QZChartSeriesSelection& selection,
                                    qint64& fromIndex, qint64& toIndex) const;

    // The mirrors, run by the delegate methods below when nothing holds them back.
    void addOrUpdateTrackSelectionForSeries(QZChartSeries& series, const SelectionRef& selection);
    void removeTrackSelectionForSelections(const QZChartSeriesSelections& selections);
    void addOrUpdateChartSelectionForTrackController(QZMapTrackController& controller,
                                                     const QZMapTrackSelectionRef& selection);
    void removeChartSelectionsForTrackController(QZMapTrackController& controller,
                                                 const std::vector<QZMapTrackSelectionRef>& selections);

    // Chart series delegate.
    void chartSeriesDidAddSelection(QZChartSeries& series, const SelectionRef& selection,
                                    const QZChartSeriesSelections& allSelections) override;
    void chartSeriesDidUpdateSelection(QZChartSeries& series, const SelectionRef& selection,
                                       const QZChartSeriesSelections& allSelections) override;
    void chartSeriesWillRemoveAllSelections(const QZChartSeriesSelections& selections) override;
    // The metric rows (a QZMarkerMetrics) of the selected stretch; null without a track range.
    QVariant chartSeriesNeedsMetricsForSelection(QZChartSeries& series, const SelectionRef& selection) override;

    // Map track selection delegate.
    void trackControllerWillRemoveSelection(QZMapTrackController& controller,
                                            const QZMapTrackSelectionRef& selection) override;
    void trackControllerWillRemoveSelections(QZMapTrackController& controller,
                                             const std::vector<QZMapTrackSelectionRef>& selections) override;
    void trackControllerDidAddSelection(QZMapTrackController& controller, const QZMapTrackSelectionRef& selection) override;
    void trackControllerDidUpdateSelection(QZMapTrackController& controller,
                                           const QZMapTrackSelectionRef& selection) override;
    void trackControllerStartedDraggingSelection(QZMapTrackController&, const QZMapTrackSelectionRef&) override {}
    void trackControllerDidEndDraggingSelection(QZMapTrackController&) override {}

    // The identifier a chart selection shares with its map selection: an object whose address
    // names the stretch on both sides. A chart selection that has none yet is given one.
    static std::shared_ptr<void> sharedIdentifierOfChartSelection(QZChartSeriesSelection& selection);
    // The map selection's identifier as the chart selections carry it.
    static QVariant chartIdentifierOfTrackSelection(const QZMapTrackSelection& selection);

private:
    bool chartCallbacksHeldBack() const { return m_trackToChart || m_chartToTrack || isBlockedTemporarily(); }
    bool trackCallbacksHeldBack() const { return m_chartToTrack || isBlockedTemporarily(); }
    // The activity whose track the map track shows; null when the track manager does not know it.
    ActivityRef activityOfTrackController(const QZMapTrackController& controller) const;

    ChartViewManagementController* m_chartController = nullptr;
    TrackViewManagementController* m_trackController = nullptr;
    bool m_chartToTrack = false;
    bool m_trackToChart = false;
    TarvikActivitySelectionCoordinatorDelegate* m_delegate = nullptr;
};
