#pragma once

#include <QVariantList>

#include <vector>

class Activity;

// Where the user dragged one coordinate of an activity's track on the map.
struct MovedTrackCoordinate {
    qint64 trackIndex = -1;
    double latitude = 0.0;
    double longitude = 0.0;
};

// The change descriptions that move the activity's track points to the dragged places: one per
// coordinate field that differs, none for a point outside the track.
QVariantList trackCoordinateChangeDescriptions(const Activity& activity,
                                               const std::vector<MovedTrackCoordinate>& moved);
