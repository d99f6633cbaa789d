#pragma once

#include "src/core/model/Activity.h"

#include "platform/core/FileWrapper.h"

#include <QList>
#include <vector>

namespace packagefiles {

// The track file of each activity, as its makeTrackFileWrapper gives it, made on up to `width`
// threads at once: archiving and compressing the points of a large log is most of a first
// save. Null where an activity gives none (no points, points neither loaded nor compressed,
// points too many to store). Unlike makeTrackFileWrapper it keeps no compressed copy in the
// activity. Raises on the calling thread what making a file raised.
std::vector<platform::FileWrapperRef> makeTrackFileWrappers(const QList<platform::Ref<Activity>>& activities, int width);

} // namespace packagefiles
