/*
 * Colours each map track by the zone sets chosen in the track preferences and marks matched
 * segments on it. For each pair of neighbouring coordinates it measures the primary and optional
 * secondary chart values over the track points between them and turns each into a zone value. The
 * primary zone sets the coordinate's colour, and the secondary zone's rank sets its strength.
 * Segment matches use the secondary decoration colour in a separate pass. The redecorate and redo
 * methods wrap each track's pass in the track controller's will-start and did-finish calls, and
 * updateSegments rebuilds the segment markers before redoing that colouring.
 */
#include "src/charts/TrackViewManagementController.h"

#include "framework/drawing/QZColors.h"
#include "framework/map/QZMapTrackController.h"
#include "src/charts/ChartSeriesPointsGeneration.h"
#include "src/core/calc/DataAvailability.h"
#include "src/core/calc/TarvikDataCruncher.h"
#include "src/core/calc/TarvikSegments.h"
#include "src/core/calc/TrackStepDistances.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/library/TarvikDocumentTrackPreferences.h"
#include "src/core/library/TarvikDocumentVariableConfigurationItem.h"
#include "src/core/library/TarvikDocumentZones.h"
#include "src/core/library/TarvikDocumentZonesPreferences.h"
#include "src/core/model/Activity.h"

#include <QSet>

#include <cmath>
#include <limits>

namespace {

constexpr int kDecorationSpeedChartType = 0;
constexpr int kDecorationPaceChartType = 1;
constexpr int kDecorationHeartRateChartType = 6;

// The zone set at a stored index; an index outside the configuration's sets counts as none.
TarvikDocumentZones::Ref zonesAtStoredIndex(const TarvikDocumentZonesPreferences* zonesConfiguration, qint64 index)
{
    // Bounds are checked because the stored index is not tied to the current list of zone sets.
    if (!zonesConfiguration || index < 0 || index >= zonesConfiguration->zones().size())
        return nullptr;
    return zonesConfiguration->zones().at(index);
}

// A zone value from a chart value; a set without a usable factor (a heart-rate option lacking
// the athlete's rates) gives no value rather than an infinite one.
double zoneValue(double chartValue, double constant, double factor)
{
    // Example: a chart value of 36 with constant 0 and factor 3.6 gives a zone value of 10.
    return factor == 0.0 ? std::numeric_limits<double>::quiet_NaN() : (chartValue - constant) / factor;
}

} // namespace

// How strongly a stretch is coloured: the secondary zone's place among the set's zones, centred
// on one half for sets that mirror negative values; pace runs the other way.
double TrackViewManagementController::decorationStrengthForZoneIndex(const TarvikDocumentZones& zones, qint64 zoneIndex,
                                                                     double value)
{
    // A set with no zones gives strength 0 rather than dividing by zero.
    const double count = double(zones.numberOfZones());
    if (count <= 0.0)
        return 0.0;
    double strength;
    if (zones.mirrorNegativeValues()) {
        const double sign = value < 0.0 ? -1.0 : 1.0;
        // Example with four zones and zone index 1: a positive value gives (2 + 4) / 8 = 0.75 and
        // a negative one gives (−2 + 4) / 8 = 0.25. Unmirrored, the strength is 2 / 4 = 0.5, and
        // for pace the strength is subtracted from 1.
        strength = (sign * double(zoneIndex + 1) + count) / (2.0 * count);
    } else {
        strength = double(zoneIndex + 1) / count;
    }
    return zones.type() == kDecorationPaceChartType ? 1.0 - strength : strength;
}

double TrackViewManagementController::zonesValueFactorForZones(const TarvikDocumentZones& zones,
                                                               const TarvikAthleteWeightHistoryItem* item,
                                                               double* addConstant)
{
    // The heart-rate factor depends on the athlete's history item and may set the constant; other
    // types leave the constant as the caller initialised it.
    if (zones.type() == kDecorationHeartRateChartType)
        return zones.heartrateFactorWithHistoryItem(item, addConstant);
    // Speed zones divide chart values by 3.6; every other non-heart-rate type uses them unchanged.
    return zones.type() == kDecorationSpeedChartType ? 3.6 : 1.0;
}

void TrackViewManagementController::decorateTrackOfTrackController(QZMapTrackController& controller)
{
    const TrackInfoRef info = infoForTrackController(&controller);
    // Without a track entry or a configuration, existing decorations stay as they are.
    if (!info || !m_currentConfiguration)
        return;
    const Activity& activity = *info->activity;
    const TrackPreferencesRef prefs = effectiveTrackPreferences();
    const TarvikDocumentZonesPreferences* zonesConfiguration = m_currentConfiguration->zonesConfiguration().get();
    const TarvikDocumentZones::Ref primary = prefs ? zonesAtStoredIndex(zonesConfiguration, prefs->primaryZonesIndex()) : nullptr;
    TarvikDocumentZones::Ref secondary = prefs ? zonesAtStoredIndex(zonesConfiguration, prefs->secondaryZonesIndex()) : nullptr;
    QZMapExtents::Track& coordinates = *info->track;

    PVDataAvailability availability;
    PVDataAvailabilityForActivities(QList<const Activity*>{&activity}, &availability);
    // Without a usable primary set, every coordinate is cleared so that colours from an earlier
    // set do not remain.
    if (!primary || !PVChartTypeIsAvailable(unsigned(primary->type()), availability)) {
        for (const Ref<QZMapCoordinate>& coordinate : coordinates) {
            coordinate->setDecorationColor(std::nullopt);
            coordinate->setDecorationStrength(0.0);
        }
        return;
    }
    // An unavailable secondary set is dropped, so strengths stay 0 while the primary colour still
    // applies.
    if (secondary && !PVChartTypeIsAvailable(unsigned(secondary->type()), availability))
        secondary = nullptr;

    // The history item is the one for the activity's date. With no athlete it is null, and the
    // heart-rate factor receives it as null.
    const TarvikAthlete::ItemRef item = m_athlete ? m_athlete->historyItemForDate(activity.date(), true) : nullptr;
    double primaryConstant = 0.0;
    const double primaryFactor = zonesValueFactorForZones(*primary, item.get(), &primaryConstant);
    double secondaryConstant = 0.0;
    // Without a secondary set, this factor of 1 is never used.
    const double secondaryFactor = secondary ? zonesValueFactorForZones(*secondary, item.get(), &secondaryConstant) : 1.0;

    const std::unique_ptr<TarvikDataCruncher> cruncher = TarvikDataCruncher::cruncherForActivity(activity, m_athlete.get());
    if (!cruncher)
        return;
    // One table of step distances serves every stretch below, instead of measuring each anew.
    std::shared_ptr<const TrackStepDistances> steps = m_stepDistances.tableForUnchangedTrack(cruncher->activityTrack());
    // The cache returns a table only for an unchanged track; otherwise the cruncher computes one,
    // which is kept for later passes.
    if (!steps) {
        steps = cruncher->trackStepDistances();
        m_stepDistances.keep(cruncher->activityTrack(), steps);
    }
    const DecorationValues values = measureStretches(activity, coordinates, primary->type(),
                                                     secondary ? std::optional<int>(secondary->type()) : std::nullopt, steps);
    // Stretch i runs from coordinate i to i+1 and colours its end coordinate, so the first
    // coordinate gets nothing here. A stretch whose primary value is NaN also leaves its
    // coordinate's earlier decoration in place.
    for (size_t position = 1; position < coordinates.size(); ++position) {
        const double primaryValue = zoneValue(values.primary[position - 1], primaryConstant, primaryFactor);
        if (std::isnan(primaryValue))
            continue;
        QZMapCoordinate& coordinate = *coordinates[position];
        const TarvikDocumentZones::ZoneRef zone = primary->zoneOfValue(primaryValue);
        std::optional<QColor> color;
        if (zone) {
            QColor zoneColor = zone->color().toQColor();
            // Full opacity is forced so that the zone's own alpha does not carry over to the
            // track.
            zoneColor.setAlphaF(1.0);
            color = zoneColor;
        }
        coordinate.setDecorationColor(color);
        double strength = 0.0;
        if (secondary) {
            const double value = zoneValue(values.secondary[position - 1], secondaryConstant, secondaryFactor);
            if (!std::isnan(value))
                strength = decorationStrengthForZoneIndex(*secondary, secondary->zoneIndexOfValue(value), value);
        }
        coordinate.setDecorationStrength(strength);
    }
}

TrackViewManagementController::DecorationValues TrackViewManagementController::measureStretches(
    const Activity& activity, const QZMapExtents::Track& coordinates, int primaryType, std::optional<int> secondaryType,
    const std::shared_ptr<const TrackStepDistances>& steps) const
{
    DecorationValues values;
    // With fewer than two coordinates both vectors stay empty, and the caller's loop runs zero
    // times.
    if (coordinates.size() < 2)
        return values;
    const size_t stretches = coordinates.size() - 1;
    std::vector<qint64> indexes;
    indexes.reserve(coordinates.size());
    for (const Ref<QZMapCoordinate>& coordinate : coordinates)
        indexes.push_back(trackPointIndexFromCoordinateRepresentedObject(*coordinate));
    values.primary.resize(stretches);
    if (secondaryType)
        values.secondary.resize(stretches);
    // A long track is measured in runs of stretches side by side, each thread with its own
    // cruncher (and copy of the athlete); a short one here alone.
    constexpr size_t kStretchesPerRun = 2048;
    // Example: 5000 stretches give (5000 + 2047) / 2048 = 3 runs, and run 2 measures stretches
    // 4096 to 4999.
    const qsizetype runs = qsizetype((stretches + kStretchesPerRun - 1) / kStretchesPerRun);
    struct Measurer {
        std::shared_ptr<TarvikAthlete> athlete;
        std::unique_ptr<TarvikDataCruncher> cruncher;
    };
    std::optional<chartpoints::AthleteCopies> copies;
    // Athlete copies are made only when there is more than one run; a single run uses the
    // controller's athlete directly.
    if (runs > 1)
        copies.emplace(m_athlete.get(), runs);
    const auto start = [&] {
        auto measurer = std::make_shared<Measurer>();
        // Each measurer takes its own copy, so no two runs share one athlete object.
        measurer->athlete = copies ? copies->take() : nullptr;
        measurer->cruncher = TarvikDataCruncher::cruncherForActivity(activity, copies ? measurer->athlete.get()
                                                                                      : m_athlete.get());
        // Every cruncher measures in metric units and reads the same step table passed in by the
        // caller.
        measurer->cruncher->setStrictlyUseMetricUnits(true);
        measurer->cruncher->setTrackStepDistances(steps);
        return measurer;
    };
    chartpoints::sideBySide(runs, start, [&](qsizetype run, const std::shared_ptr<Measurer>& measurer) {
        TarvikDataCruncher& measuring = *measurer->cruncher;
        const size_t end = std::min(stretches, size_t(run + 1) * kStretchesPerRun);
        for (size_t i = size_t(run) * kStretchesPerRun; i < end; ++i) {
            // Each run writes only its own range of the vectors, which were sized before any run
            // started.
            values.primary[i] = measuring.splitValueForBasis(0, primaryType, 0, indexes[i], indexes[i + 1]);
            if (secondaryType)
                values.secondary[i] = measuring.splitValueForBasis(0, *secondaryType, 0, indexes[i], indexes[i + 1]);
        }
    });
    return values;
}

void TrackViewManagementController::redecorateTracks()
{
    for (const auto& [key, info] : m_activityTracks) {
        QZMapTrackController& controller = *info->mapTrackController;
        // Each track's redecoration is bracketed by the controller's start and finish calls.
        controller.willStartRedecorating();
        decorateTrackOfTrackController(controller);
        controller.didFinishRedecorating();
    }
}

void TrackViewManagementController::decorateSegmentsOfTrackController(QZMapTrackController& controller)
{
    const TrackInfoRef info = infoForTrackController(&controller);
    if (!info)
        return;
    QZMapExtents::Track& coordinates = *info->track;
    const TrackPreferencesRef prefs = effectiveTrackPreferences();
    // The match list is empty when segments are hidden or when no segment source is set, which
    // clears all segment colours below.
    const TarvikSegmentMatchList matches =
        (prefs && prefs->showSegments() && m_segments) ? m_segments->matchInfosForActivity(*info->activity)
                                                       : TarvikSegmentMatchList();
    if (matches.isEmpty()) {
        for (const Ref<QZMapCoordinate>& coordinate : coordinates)
            coordinate->setSecondaryDecorationColor(std::nullopt);
        return;
    }
    QSet<qint64> starts;
    QSet<qint64> ends;
    for (const auto& match : matches) {
        starts.insert(match->startIndex());
        ends.insert(match->endIndex());
    }
    const QColor segmentColor = QZColors::trackSegmentColor().toQColor();
    // Depth counts the matches currently open, so overlapping segments keep the colour until the
    // last one ends. Example: a match that starts and ends at the same index raises and lowers
    // depth at that coordinate, leaving it uncoloured.
    int depth = 0;
    for (const Ref<QZMapCoordinate>& coordinate : coordinates) {
        const qint64 index = trackPointIndexFromCoordinateRepresentedObject(*coordinate);
        if (starts.contains(index))
            ++depth;
        // The depth check keeps an end seen before any start from driving depth below zero.
        if (ends.contains(index) && depth > 0)
            --depth;
        coordinate->setSecondaryDecorationColor(depth > 0 ? std::optional<QColor>(segmentColor) : std::nullopt);
    }
}

void TrackViewManagementController::redoSegmentDecoration()
{
    for (const auto& [key, info] : m_activityTracks) {
        QZMapTrackController& controller = *info->mapTrackController;
        controller.willStartRedecorating();
        decorateSegmentsOfTrackController(controller);
        controller.didFinishRedecorating();
    }
}

void TrackViewManagementController::updateSegments()
{
    // Both segment marker kinds are removed before markers are added again through a call with
    // only its last flag set, and then the segment colouring is redone.
    removeUserMarkersWithTypeId(kTrackViewControllerMarkerInfoTypeSegmentKey);
    removeUserMarkersWithTypeId(kTrackViewControllerMarkerInfoTypeSegmentInfoKey);
    addMarkers(false, false, false, false, true);
    redoSegmentDecoration();
}
