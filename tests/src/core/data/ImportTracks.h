#pragma once

// Small tracks for the import tests: points a second apart on a short line east, so that
// the box of each track is known.

#include "src/core/model/Activity.h"
#include "src/core/model/TrackPoint.h"

namespace tarvik::test {

inline TrackRef lineTrack(int points, platform::Date start, double latitude, double longitude, double step = 0.0001,
                          double heartrate = 140.0)
{
    auto track = std::make_shared<Track>();
    for (int i = 0; i < points; ++i)
        track->push_back(TrackPoint(platform::Date(start.timeIntervalSinceReferenceDate() + i), 0.0, latitude,
                                    longitude + i * step, 100.0, TrackPointNumber(), TrackPointNumber(),
                                    TrackPointNumber(), TrackPointNumber(heartrate), TrackPointNumber(),
                                    TrackPointNumber()));
    return track;
}

// A diagonal track from the corner north-east by `size` degrees: its box has an area.
inline TrackRef boxTrack(platform::Date start, double latitude, double longitude, double size, int points = 11)
{
    auto track = lineTrack(points, start, latitude, longitude, size / (points - 1));
    for (int i = 0; i < points; ++i)
        (*track)[i] = TrackPoint((*track)[i].timeStamp(), 0.0, latitude + i * size / (points - 1),
                                 longitude + i * size / (points - 1), 100.0, TrackPointNumber(), TrackPointNumber(),
                                 TrackPointNumber(), TrackPointNumber(140.0), TrackPointNumber(), TrackPointNumber());
    return track;
}

// An activity of the type holding the track, dated at its start, with box and flags.
inline platform::Ref<Activity> trackActivity(const TrackRef& track, const QString& typeId = QStringLiteral("Running"))
{
    auto activity = std::make_shared<Activity>(track);
    activity->setActivityTypeId(typeId);
    if (!track->empty() && track->front().timeStamp())
        activity->setDate(track->front().timeStamp());
    activity->recalculateExtentsAndStartEndLocationUsingTrack(*track);
    activity->updateTrackFlags();
    return activity;
}

} // namespace tarvik::test
