#pragma once

#include "src/charts/TarvikChartSelectionCoordinator.h"

#include <QVariant>
#include <memory>

class QZChartSeriesSelection;
class TarvikAthleteSelectionCoordinator;

class TarvikAthleteSelectionCoordinatorDelegate {
public:
    virtual ~TarvikAthleteSelectionCoordinatorDelegate() = default;
    virtual void athleteSelectionCoordinatorDidUpdateSelection(TarvikAthleteSelectionCoordinator& coordinator,
                                                               const QVariant& selectionId, qint64 fromIndex,
                                                               qint64 toIndex) = 0;
};

// Keeps the range selections of the athlete log's chart series in step: a range selected on one
// athlete series shows on the others under the same identifier, and removals follow. The flags
// and the companion lock keep a mirrored change from coming back as a new one. Athlete
// selections carry no metrics. Main thread only.
class TarvikAthleteSelectionCoordinator : public TarvikChartSelectionCoordinator {
public:
    using SelectionRef = std::shared_ptr<QZChartSeriesSelection>;

    TarvikAthleteSelectionCoordinator();
    TarvikAthleteSelectionCoordinator(const TarvikAthleteSelectionCoordinator&) = delete;
    TarvikAthleteSelectionCoordinator& operator=(const TarvikAthleteSelectionCoordinator&) = delete;

    // Not owned: the chart manager sets itself and clears the reference when it goes.
    ChartViewManagementController* chartController() const { return m_chartController; }
    void setChartController(ChartViewManagementController* controller) override { m_chartController = controller; }
    void setTrackController(TrackViewManagementController*) override {}
    TarvikAthleteSelectionCoordinatorDelegate* delegate() const { return m_delegate; }
    void setDelegate(TarvikAthleteSelectionCoordinatorDelegate* delegate) { m_delegate = delegate; }
    // Names the selections a table makes.
    const QVariant& tableSelectionId() const { return m_tableSelectionId; }

    void addOrUpdateSelectionForSeries(QZChartSeries& series, const SelectionRef& selection,
                                       const QZChartSeriesSelections& allSelections);
    void removeSelectionForSelections(const QZChartSeriesSelections& selections);
    // For a table that drives the chart: replaces every athlete selection by this range.
    void tableSelectionIndexesChangedFrom(qint64 fromIndex, qint64 toIndex);

    // Chart series delegate.
    void chartSeriesDidAddSelection(QZChartSeries& series, const SelectionRef& selection,
                                    const QZChartSeriesSelections& allSelections) override;
    void chartSeriesDidUpdateSelection(QZChartSeries& series, const SelectionRef& selection,
                                       const QZChartSeriesSelections& allSelections) override;
    void chartSeriesWillRemoveAllSelections(const QZChartSeriesSelections& selections) override;
    QVariant chartSeriesNeedsMetricsForSelection(QZChartSeries&, const SelectionRef&) override { return {}; }

private:
    bool heldBack() const { return m_chartToTable || m_tableToChart || isBlockedTemporarily(); }

    ChartViewManagementController* m_chartController = nullptr;
    TarvikAthleteSelectionCoordinatorDelegate* m_delegate = nullptr;
    QVariant m_tableSelectionId;
    bool m_chartToTable = false;
    bool m_tableToChart = false;
};
