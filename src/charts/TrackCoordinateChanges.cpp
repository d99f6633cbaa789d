/*
 * Turns dragged track coordinates into change descriptions. Each moved point is checked against
 * the activity's track, and a latitude or longitude change is emitted only where the dragged value
 * differs from the stored one.
 */
#include "src/charts/TrackCoordinateChanges.h"

#include "framework/common/NumberFunctions.h"
#include "src/core/model/Activity.h"
#include "src/core/model/ActivityTrackEditing.h"

QVariantList trackCoordinateChangeDescriptions(const Activity& activity,
                                               const std::vector<MovedTrackCoordinate>& moved)
{
    QVariantList changes;
    for (const MovedTrackCoordinate& coordinate : moved) {
        // Indexes outside 0 to numberOfTrackPoints() − 1 are skipped, including the default −1.
        if (coordinate.trackIndex < 0 || coordinate.trackIndex >= activity.numberOfTrackPoints())
            continue;
        const TrackPoint* point = activity.trackPointWithIndex(coordinate.trackIndex);
        if (!point)
            continue;
        // The comparison goes through QZCompareDoubles rather than ==, so a drag back to the
        // stored place yields nothing. Latitude and longitude are described apart, so a purely
        // north–south drag gives one entry.
        if (QZCompareDoubles(point->coordinate().latitude(), coordinate.latitude) != platform::OrderedSame)
            changes.append(makeTrackPointChangeDescription(coordinate.trackIndex, QStringLiteral("coordinate.latitude"),
                                                           coordinate.latitude));
        if (QZCompareDoubles(point->coordinate().longitude(), coordinate.longitude) != platform::OrderedSame)
            changes.append(makeTrackPointChangeDescription(coordinate.trackIndex, QStringLiteral("coordinate.longitude"),
                                                           coordinate.longitude));
    }
    return changes;
}
