/*
 * Mirrors athlete chart selections. Series callbacks pass the heldBack check, then copy the range
 * to the other series through the chart controller and report it to the delegate. Removals drop
 * the matching identifiers. A table change clears every athlete selection and adds one range under
 * the table's own identifier. While a mirror runs, a direction flag and the companion lock are
 * held, so callbacks caused by the mirror are ignored.
 */
#include "src/windows/TarvikAthleteSelectionCoordinator.h"

#include "framework/chart/QZChartSeriesSelection.h"
#include "src/charts/ChartViewManagementController.h"

#include <QScopedValueRollback>

TarvikAthleteSelectionCoordinator::TarvikAthleteSelectionCoordinator()
    : m_tableSelectionId(QVariant::fromValue(std::shared_ptr<void>(std::make_shared<char>(0))))
{
}

void TarvikAthleteSelectionCoordinator::chartSeriesDidAddSelection(QZChartSeries& series, const SelectionRef& selection,
                                                                   const QZChartSeriesSelections& allSelections)
{
    // Ignored while a mirror in either direction is running, or while updates are blocked.
    if (!heldBack())
        addOrUpdateSelectionForSeries(series, selection, allSelections);
}

void TarvikAthleteSelectionCoordinator::chartSeriesDidUpdateSelection(QZChartSeries& series, const SelectionRef& selection,
                                                                      const QZChartSeriesSelections& allSelections)
{
    if (!heldBack())
        addOrUpdateSelectionForSeries(series, selection, allSelections);
}

void TarvikAthleteSelectionCoordinator::chartSeriesWillRemoveAllSelections(const QZChartSeriesSelections& selections)
{
    if (!heldBack())
        removeSelectionForSelections(selections);
}

void TarvikAthleteSelectionCoordinator::addOrUpdateSelectionForSeries(QZChartSeries& series, const SelectionRef& selection,
                                                                      const QZChartSeriesSelections&)
{
    if (!selection)
        return;
    // The rollback sets the flag and restores its old value on every return, including the early
    // returns below.
    const QScopedValueRollback mirroring(m_chartToTable, true);
    // The companion coordinator stays locked until this scope ends.
    const CompanionSelectionLock companionLock(companionCoordinator());
    qint64 from = -1;
    qint64 to = -1;
    // Both bounds start at -1. A selection that leaves either one negative has no range and is not
    // mirrored.
    selection->selectionIndexBoundary(from, to);
    if (from < 0 || to < 0)
        return;
    const QVariant identifier = selection->identifier();
    if (m_chartController)
        m_chartController->addOrUpdateAthleteSelectionWithIdInSeriesExcept(identifier, &series, from, to);
    if (m_delegate)
        m_delegate->athleteSelectionCoordinatorDidUpdateSelection(*this, identifier, from, to);
}

void TarvikAthleteSelectionCoordinator::removeSelectionForSelections(const QZChartSeriesSelections& selections)
{
    const QScopedValueRollback mirroring(m_chartToTable, true);
    const CompanionSelectionLock companionLock(companionCoordinator());
    QVariantList identifiers;
    // Selections that are null or have no valid identifier are skipped. The chart is called only
    // if at least one identifier remains.
    for (const SelectionRef& selection : selections)
        if (selection && selection->identifier().isValid())
            identifiers << selection->identifier();
    if (!identifiers.isEmpty() && m_chartController)
        m_chartController->removeAthleteSelectionWithIds(identifiers);
}

void TarvikAthleteSelectionCoordinator::tableSelectionIndexesChangedFrom(qint64 fromIndex, qint64 toIndex)
{
    if (heldBack())
        return;
    // Set before the chart changes, so the series callbacks that the removal and the add cause are
    // ignored.
    const QScopedValueRollback mirroring(m_tableToChart, true);
    const CompanionSelectionLock companionLock(companionCoordinator());
    if (!m_chartController)
        return;
    // Example: a table range 3 to 7 clears all athlete selections, then adds 3 to 7 under the
    // table identifier. No series is excluded, so every series shows the range.
    m_chartController->removeAllAthleteSelections();
    m_chartController->addOrUpdateAthleteSelectionWithIdInSeriesExcept(m_tableSelectionId, nullptr, fromIndex, toIndex);
}
