#pragma once

#include "src/core/model/TrackPoint.h"

#include <QMetaType>
#include <memory>
#include <vector>

// An activity's track: its points in time order, contiguous. Activities hold it
// through a shared pointer that they exchange under their lock; null means "not loaded".
using Track = std::vector<TrackPoint>;
using TrackRef = std::shared_ptr<Track>;

Q_DECLARE_METATYPE(Track)
Q_DECLARE_METATYPE(TrackRef)
